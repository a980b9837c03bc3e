# SPDX-License-Identifier: MIT
# Windows specifics of the dmfont target: dmfont.dll with exactly the four exports of
# src/interface/dmfont.def (undecorated names, ordinals 1 to 4), a version resource, a
# DllMain, and no runtime dependency beyond KERNEL32 and the C runtime.
enable_language(RC)

set(DMFONT_DEF_FILE ${CMAKE_CURRENT_LIST_DIR}/../src/interface/dmfont.def)
cmake_path(NORMAL_PATH DMFONT_DEF_FILE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/interface/version.rc.in
               ${CMAKE_CURRENT_BINARY_DIR}/dmfont_version.rc @ONLY)

target_sources(dmfont PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/interface/dll_main.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/dmfont_version.rc
  ${DMFONT_DEF_FILE})
# Windows hosts load the DLL by its plain name, dmfont.dll (VERSION only sets its image version).
set_target_properties(dmfont PROPERTIES PREFIX "" OUTPUT_NAME dmfont IMPORT_PREFIX "lib")
# libgcc and libstdc++ (and winpthread, should the toolchain use it) go into the DLL.
target_link_options(dmfont PRIVATE -static-libgcc -static-libstdc++ -static
                                   $<$<CONFIG:Release,MinSizeRel>:-s>)
set_property(TARGET dmfont APPEND PROPERTY LINK_DEPENDS ${DMFONT_DEF_FILE})

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 32-bit x86: the functions are __stdcall, so the compiler names them _DMEncode@16 and
  # so on. The linker resolves the .def file's plain names to them (stdcall fixup), which
  # exports them undecorated.
  target_link_options(dmfont PRIVATE -Wl,--enable-stdcall-fixup)

  # The import library the linker writes would carry the plain names too, which a C host
  # compiled against dmfont.h (which declares __stdcall) cannot link to. dlltool -k builds
  # one whose symbols keep the decoration while the imports go by the plain names.
  # Argument bytes per function, as dmfont.h declares them (16-bit arguments take 4 bytes).
  set(DMFONT_STDCALL_BYTES DMEncode=16 DMGetRows=0 DMGetCols=0 DMGetCharAt=8)
  file(READ ${DMFONT_DEF_FILE} def_text)
  foreach(entry IN LISTS DMFONT_STDCALL_BYTES)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 bytes)
    string(REGEX REPLACE "([ \t])${name}([ \t]+@)" "\\1${name}@${bytes}\\2" def_text "${def_text}")
  endforeach()
  set(DMFONT_STDCALL_DEF ${CMAKE_CURRENT_BINARY_DIR}/dmfont_stdcall.def)
  file(WRITE ${DMFONT_STDCALL_DEF} "${def_text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DMFONT_DEF_FILE})

  if(NOT CMAKE_DLLTOOL)
    message(FATAL_ERROR "dlltool of the MinGW binutils not found (set CMAKE_DLLTOOL)")
  endif()
  add_custom_command(TARGET dmfont POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} -k -D dmfont.dll -d ${DMFONT_STDCALL_DEF}
            -l $<TARGET_LINKER_FILE:dmfont>
    COMMENT "Import library of dmfont.dll with stdcall-decorated symbols"
    VERBATIM)
endif()

# The Windows test host (tests/windows), which the Linux build's tests run under Wine.
option(DMFONT_BUILD_WINDOWS_TEST_HOST "Build the Windows test host of dmfont.dll" OFF)
if(DMFONT_BUILD_WINDOWS_TEST_HOST)
  add_subdirectory(tests/windows)
endif()
