# SPDX-License-Identifier: MIT
# Installation: the three shared libraries (dmfont, dmfont-encoder, dmfont-gs1) and their
# headers, the tool, the fonts, a pkg-config file per library and a CMake package
# (find_package(dmfont) gives the imported targets dmfont::dmfont, dmfont::encoder and
# dmfont::gs1). As root, into the system (no DESTDIR, not cross-compiled), ldconfig runs.
include(CMakePackageConfigHelpers)

set(DMFONT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/dmfont)

set(DMFONT_INSTALL_TARGETS dmfont dmfont_encoder)
set_target_properties(dmfont_encoder PROPERTIES EXPORT_NAME encoder)
if(TARGET dmfont_gs1)
  set_target_properties(dmfont_gs1 PROPERTIES EXPORT_NAME gs1)
  list(APPEND DMFONT_INSTALL_TARGETS dmfont_gs1)
endif()
install(TARGETS ${DMFONT_INSTALL_TARGETS} EXPORT dmfontTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT devel
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT devel
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT devel)
install(EXPORT dmfontTargets NAMESPACE dmfont:: DESTINATION ${DMFONT_INSTALL_CMAKEDIR}
  COMPONENT devel)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/dmfontConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/dmfontConfig.cmake INSTALL_DESTINATION ${DMFONT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/dmfontConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dmfontConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/dmfontConfigVersion.cmake
  DESTINATION ${DMFONT_INSTALL_CMAKEDIR} COMPONENT devel)

# pkg-config: the prefix is found relative to the .pc file, so the installed tree can move
# (and `cmake --install --prefix` needs no reconfiguration).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(DMFONT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(DMFONT_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH _dmfont_pc_up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" _dmfont_pc_up "${_dmfont_pc_up}")
  set(DMFONT_PC_PREFIX "\${pcfiledir}/${_dmfont_pc_up}")
  set(DMFONT_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(DMFONT_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(DMFONT_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# One .pc file per library: Name, Description, Version and the library to link.
function(dmfont_pkg_config name description version library)
  set(PC_NAME ${name})
  set(PC_DESCRIPTION "${description}")
  set(PC_VERSION ${version})
  set(PC_LIBRARY ${library})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/dmfont.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc
                 @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT devel)
endfunction()
dmfont_pkg_config(dmfont "${PROJECT_DESCRIPTION}" ${PROJECT_VERSION} dmfont)
dmfont_pkg_config(dmfont-encoder "Re-entrant Data Matrix ECC200 encoder for a 16-glyph barcode font"
                  ${DMFONT_ENCODER_VERSION} dmfont-encoder)
if(TARGET dmfont_gs1)
  dmfont_pkg_config(dmfont-gs1 "GS1 element strings checked and converted for dmfont"
                    ${PROJECT_VERSION} dmfont-gs1)
endif()

if(TARGET dmfont_cli)
  install(TARGETS dmfont_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()
# The fonts, where fontconfig finds the TrueType font.
if(TARGET dmfont_fonts)
  install(FILES ${CMAKE_BINARY_DIR}/fonts/dmfont.ttf ${CMAKE_BINARY_DIR}/fonts/dmfont.woff2
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fonts/dmfont COMPONENT runtime)
endif()

# The loader's cache knows the new libraries only after ldconfig: run it after an install
# into the system (/usr or /usr/local) as root; otherwise say what to do.
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  install(CODE "set(dmfont_libdir_name \"${CMAKE_INSTALL_LIBDIR}\")" COMPONENT runtime)
  install(CODE [[
    cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
    set(libdir "${CMAKE_INSTALL_PREFIX}/${dmfont_libdir_name}")
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_program(DMFONT_LDCONFIG ldconfig PATHS /sbin /usr/sbin)
    set(system_prefixes /usr /usr/local)
    if("$ENV{DESTDIR}" STREQUAL "" AND uid STREQUAL "0" AND DMFONT_LDCONFIG
       AND CMAKE_INSTALL_PREFIX IN_LIST system_prefixes)
      execute_process(COMMAND ${DMFONT_LDCONFIG})
      message(STATUS "ldconfig: the loader's cache is up to date")
    else()
      message(STATUS "dmfont libraries in ${libdir}: run ldconfig as root (for a system "
                     "prefix), or add ${libdir} to LD_LIBRARY_PATH or the host's rpath")
    endif()
  ]] COMPONENT runtime)
endif()
