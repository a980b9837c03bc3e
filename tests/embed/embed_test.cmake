# SPDX-License-Identifier: MIT
# Builds a host project that embeds dmfont (HOST: subdirectory or fetchcontent) with GoogleTest
# hidden from find_package, as on a machine without it, then runs its host, the README's
# small host, and checks the grid it prints. Also checks that the README shows the
# example's exact text (its licence line aside).
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DHOST=... [-DC_FLAGS=...] -P embed_test.cmake
file(READ ${SOURCE_DIR}/README.md readme)
file(READ ${SOURCE_DIR}/examples/readme_host.c example)
string(REGEX REPLACE "^// SPDX-License-Identifier: [^\n]*\n" "" example "${example}")
string(FIND "${readme}" "```c\n${example}```" at)
if(at LESS 0)
  message(FATAL_ERROR "README.md does not show examples/readme_host.c as its small host")
endif()

set(build ${WORK_DIR}/${HOST})
file(REMOVE_RECURSE ${build})
execute_process(
  COMMAND ${CMAKE_COMMAND} --no-warn-unused-cli -S ${SOURCE_DIR}/tests/embed/${HOST} -B ${build}
          -DDMFONT_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
          -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${C_FLAGS}"
          "-DCMAKE_EXE_LINKER_FLAGS=${C_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${C_FLAGS}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result)
  message(FATAL_ERROR "configure of the ${HOST} host failed:\n${out}")
endif()
# Only the library is built for a host: no tests, tools or font.
if(out MATCHES "GTest|[Ww]arning")
  message(FATAL_ERROR "the ${HOST} host's configure looked for test parts or warned:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j 4
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result)
  message(FATAL_ERROR "build of the ${HOST} host failed:\n${out}")
endif()
foreach(target dmfont_unit_tests dmfont_cli dmfont_fonts)
  if(out MATCHES "${target}")
    message(FATAL_ERROR "the ${HOST} host built ${target}, which only dmfont's own build wants")
  endif()
endforeach()
execute_process(COMMAND ${build}/host RESULT_VARIABLE result OUTPUT_VARIABLE grid
                ERROR_VARIABLE err)
if(result)
  message(FATAL_ERROR "the ${HOST} host failed: ${err}")
endif()
file(STRINGS ${SOURCE_DIR}/tests/data/font_18x18_hello_from_dmfont.txt expected REGEX "^[A-P]")
list(JOIN expected "\n" expected)
if(NOT grid STREQUAL "${expected}\n")
  message(FATAL_ERROR "the ${HOST} host printed\n${grid}\nnot the expected grid\n${expected}")
endif()
