# SPDX-License-Identifier: MIT
# Shared by the MinGW-w64 toolchain files: they set CMAKE_SYSTEM_PROCESSOR and
# DMFONT_MINGW_TRIPLE, then include this.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${DMFONT_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DMFONT_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${DMFONT_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${DMFONT_MINGW_TRIPLE}-objdump)

# Headers and libraries come from the MinGW sysroot only; programs from the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${DMFONT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-built programs run under Wine when it is there (CTest, try_run).
find_program(DMFONT_WINE_PROGRAM wine)
if(DMFONT_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DMFONT_WINE_PROGRAM})
endif()

# The command-line tool, the font and the test suites need libraries that the MinGW sysroot
# lacks; they run in the Linux build, whose tests also run this build's DLL under Wine.
set(DMFONT_BUILD_TOOLS OFF CACHE BOOL "Build the command-line tool")
set(DMFONT_BUILD_FONT OFF CACHE BOOL "Generate the barcode font")
set(DMFONT_BUILD_TESTS OFF CACHE BOOL "Build the tests")
