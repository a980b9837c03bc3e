# SPDX-License-Identifier: MIT
# Cross build for 32-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-i686); the result is dmfont.dll.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(DMFONT_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
