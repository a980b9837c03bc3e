# SPDX-License-Identifier: MIT
# dmfont_require(<found> <what> <debian-package> [<part>]): a dependency of a part that was
# asked for is missing. With <part> (TESTS, TOOLS, FONT) and that part on only by the
# top-level default, the part is skipped with a warning (a macro, so return() leaves the
# caller's directory); otherwise the configure stops, naming the Debian package.
macro(dmfont_require found what package)
  if(NOT ${found})
    set(_dmfont_part "${ARGN}")
    if(_dmfont_part AND DMFONT_BUILD_${_dmfont_part}_BY_DEFAULT)
      message(WARNING "${what} not found: skipping DMFONT_BUILD_${_dmfont_part} (on Debian: "
                      "apt-get install ${package}; -DDMFONT_BUILD_${_dmfont_part}=OFF silences this)")
      set(DMFONT_BUILD_${_dmfont_part} OFF)
      return()
    endif()
    message(FATAL_ERROR "${what} is needed here but was not found: on Debian, "
                        "apt-get install ${package} (or turn the part off)")
  endif()
endmacro()

# The test suites' own libraries, checked before any directory registers tests.
function(dmfont_check_test_dependencies)
  find_package(GTest QUIET)
  find_package(ZXing QUIET)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(DMFONT_LIBDMTX QUIET libdmtx)
  endif()
  set(missing "")
  if(NOT GTest_FOUND)
    list(APPEND missing libgtest-dev libgmock-dev)
  endif()
  if(NOT ZXing_FOUND)
    list(APPEND missing libzxing-dev)
  endif()
  if(NOT DMFONT_LIBDMTX_FOUND)
    list(APPEND missing libdmtx-dev pkg-config)
  endif()
  if(NOT missing)
    return()
  endif()
  list(JOIN missing " " packages)
  if(DMFONT_BUILD_TESTS_BY_DEFAULT)
    message(WARNING "the tests' libraries are missing: skipping the tests (on Debian: apt-get "
                    "install ${packages}; -DDMFONT_BUILD_TESTS=OFF silences this)")
    set(DMFONT_BUILD_TESTS OFF PARENT_SCOPE)
  else()
    message(FATAL_ERROR "the tests need libraries that were not found: on Debian, apt-get "
                        "install ${packages} (or -DDMFONT_BUILD_TESTS=OFF)")
  endif()
endfunction()
