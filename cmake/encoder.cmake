# SPDX-License-Identifier: MIT
# libdmfont-encoder: the re-entrant encoder of include/dmfont_encoder.h over the same pipeline
# objects as libdmfont. Static (dmfont_encoder_static, for tests and embedding hosts, with
# dmfont_gs1_static) and shared (libdmfont-encoder.so, dmfont-encoder.dll, which loads the
# GS1 converter's shared library) with exactly the DMEncoder* functions exported. The
# converter stays a library of its own, so each library keeps within its footprint.
# The library's version is the header's.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/dmfont_encoder.h encoder_version_lines
     REGEX "^#define DMFONT_ENCODER_VERSION_(MAJOR|MINOR|PATCH) ")
foreach(part MAJOR MINOR PATCH)
  string(REGEX REPLACE ".*DMFONT_ENCODER_VERSION_${part} ([0-9]+).*" "\\1"
         DMFONT_ENCODER_VERSION_${part} "${encoder_version_lines}")
endforeach()
set(DMFONT_ENCODER_VERSION
    ${DMFONT_ENCODER_VERSION_MAJOR}.${DMFONT_ENCODER_VERSION_MINOR}.${DMFONT_ENCODER_VERSION_PATCH})

set(DMFONT_ENCODER_SOURCES
  src/interface/encoder_options.cpp
  src/interface/utf8_input.cpp
  src/interface/gs1_input.cpp
  src/interface/encoder_api.cpp)
list(TRANSFORM DMFONT_ENCODER_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)

add_library(dmfont_encoder_objects OBJECT ${DMFONT_ENCODER_SOURCES})
target_include_directories(dmfont_encoder_objects PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
set_target_properties(dmfont_encoder_objects PROPERTIES CXX_VISIBILITY_PRESET hidden
                                                        VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(dmfont_encoder_objects PRIVATE -fno-exceptions -fno-rtti)
dmfont_compact_objects(dmfont_encoder_objects)
# The input glue that only flagged calls run (the UTF-8 check, the GS1 input) is compiled
# for size, as X12 and EDIFACT, which no automatic choice reaches; the API and its options,
# on every call's path, and the pipeline's stages keep the build type's optimisation.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/interface/utf8_input.cpp
                            ${PROJECT_SOURCE_DIR}/src/interface/gs1_input.cpp
                            ${PROJECT_SOURCE_DIR}/src/encodation/x12.cpp
                            ${PROJECT_SOURCE_DIR}/src/encodation/edifact.cpp
                            PROPERTIES COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Os>)
if(DMFONT_BUILD_GS1)
  target_compile_definitions(dmfont_encoder_objects PRIVATE DMFONT_ENCODER_GS1=1)
  target_include_directories(dmfont_encoder_objects PRIVATE ${PROJECT_SOURCE_DIR}/gs1/include)
endif()
if(WIN32)
  target_compile_definitions(dmfont_encoder_objects PUBLIC DMENC_BUILDING_DLL)
endif()

add_library(dmfont_encoder_static STATIC $<TARGET_OBJECTS:dmfont_encoder_objects>)
target_link_libraries(dmfont_encoder_static PUBLIC dmfont_core_static)
target_include_directories(dmfont_encoder_static PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
target_compile_definitions(dmfont_encoder_static INTERFACE DMENC_STATIC)
if(DMFONT_BUILD_GS1)
  target_link_libraries(dmfont_encoder_static PUBLIC dmfont_gs1_static)
endif()

add_library(dmfont_encoder SHARED $<TARGET_OBJECTS:dmfont_encoder_objects>
                                  $<TARGET_OBJECTS:dmfont_core_objects>
                                  $<TARGET_OBJECTS:dmfont_extended_objects>)
add_library(dmfont::encoder ALIAS dmfont_encoder)
dmfont_compact_link(dmfont_encoder)
if(DMFONT_BUILD_GS1)
  target_link_libraries(dmfont_encoder PRIVATE dmfont_gs1)
endif()
target_include_directories(dmfont_encoder PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(dmfont_encoder PROPERTIES
  OUTPUT_NAME dmfont-encoder VERSION ${DMFONT_ENCODER_VERSION}
  SOVERSION ${DMFONT_ENCODER_VERSION_MAJOR}
  PUBLIC_HEADER "${PROJECT_SOURCE_DIR}/include/dmfont_encoder.h;${PROJECT_SOURCE_DIR}/include/dmfont_encoder.hpp")

if(WIN32)
  # dmfont-encoder.dll: the functions by undecorated name (src/interface/dmfont_encoder.def),
  # no runtime dependency beyond KERNEL32 and the C runtime.
  set(def_file ${PROJECT_SOURCE_DIR}/src/interface/dmfont_encoder.def)
  target_sources(dmfont_encoder PRIVATE ${PROJECT_SOURCE_DIR}/src/interface/dll_main.cpp
                                        ${def_file})
  set_target_properties(dmfont_encoder PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  target_link_options(dmfont_encoder PRIVATE -static-libgcc -static-libstdc++ -static
                                             $<$<CONFIG:Release,MinSizeRel>:-s>)
  set_property(TARGET dmfont_encoder APPEND PROPERTY LINK_DEPENDS ${def_file})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # __stdcall names are decorated (_DMEncoderEncode@16); the .def file's plain names export
    # them undecorated, and an import library whose symbols keep the decoration lets a C host
    # compiled against dmfont_encoder.h link.
    target_link_options(dmfont_encoder PRIVATE -Wl,--enable-stdcall-fixup)
    if(NOT CMAKE_DLLTOOL)
      message(FATAL_ERROR "dlltool of the MinGW binutils not found (set CMAKE_DLLTOOL)")
    endif()
    add_custom_command(TARGET dmfont_encoder POST_BUILD
      COMMAND ${CMAKE_DLLTOOL} -k -D dmfont-encoder.dll
              -d ${PROJECT_SOURCE_DIR}/src/interface/dmfont_encoder_stdcall.def
              -l $<TARGET_LINKER_FILE:dmfont_encoder>
      COMMENT "Import library of dmfont-encoder.dll with stdcall-decorated symbols"
      VERBATIM)
  endif()
else()
  # Installed, it finds libdmfont-gs1 beside itself.
  set_target_properties(dmfont_encoder PROPERTIES INSTALL_RPATH "$ORIGIN")
  set(map_file ${PROJECT_SOURCE_DIR}/src/interface/encoder_exports.map)
  target_link_options(dmfont_encoder PRIVATE -Wl,--version-script=${map_file}
    -Wl,--exclude-libs,ALL -static-libstdc++ -static-libgcc -Wl,--no-undefined)
  set_property(TARGET dmfont_encoder APPEND PROPERTY LINK_DEPENDS ${map_file})
endif()
