# SPDX-License-Identifier: MIT
# Configures and builds the project for Windows with a MinGW-w64 toolchain file, as a test
# of the Linux build (cmake -P). Variables: SOURCE_DIR, BINARY_DIR, TOOLCHAIN, GENERATOR, JOBS.
foreach(var SOURCE_DIR BINARY_DIR TOOLCHAIN GENERATOR JOBS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
          -DDMFONT_BUILD_TESTS=OFF -DDMFONT_BUILD_TOOLS=OFF -DDMFONT_BUILD_WINDOWS_TEST_HOST=ON
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring ${BINARY_DIR} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel ${JOBS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building ${BINARY_DIR} failed")
endif()
