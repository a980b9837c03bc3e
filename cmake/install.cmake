# SPDX-License-Identifier: MIT
# Installation: the shared library and its header, the tool, the fonts, a pkg-config file
# and a CMake package (find_package(dmfont) gives the imported target dmfont::dmfont).
include(CMakePackageConfigHelpers)

set(DMFONT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/dmfont)

install(TARGETS dmfont EXPORT dmfontTargets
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
configure_file(${CMAKE_CURRENT_LIST_DIR}/dmfont.pc.in ${CMAKE_CURRENT_BINARY_DIR}/dmfont.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dmfont.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT devel)

if(TARGET dmfont_cli)
  install(TARGETS dmfont_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()
# The fonts, where fontconfig finds the TrueType font.
if(TARGET dmfont_fonts)
  install(FILES ${CMAKE_BINARY_DIR}/fonts/dmfont.ttf ${CMAKE_BINARY_DIR}/fonts/dmfont.woff2
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fonts/dmfont COMPONENT runtime)
endif()
