# SPDX-License-Identifier: MIT
# Cross-builds the re-entrant encoder library (and the GS1 converter with GS1=ON) for Windows
# with a MinGW-w64 toolchain file and copies the DLLs into the extension's folder for that
# platform, only when they changed (cmake -P). Variables: SOURCE_DIR, BINARY_DIR, TOOLCHAIN,
# GENERATOR, DESTINATION, GS1.
foreach(var SOURCE_DIR BINARY_DIR TOOLCHAIN GENERATOR DESTINATION GS1)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
          -DDMFONT_BUILD_TESTS=OFF -DDMFONT_BUILD_TOOLS=OFF -DDMFONT_BUILD_FONT=OFF
          -DDMFONT_BUILD_GS1=${GS1} -DDMFONT_BUILD_OFFICE=OFF
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring ${BINARY_DIR} failed")
endif()
set(targets dmfont_encoder)
if(GS1)
  list(APPEND targets dmfont_gs1)
endif()
# Four jobs: the build machine is shared.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 4 --target ${targets}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building ${BINARY_DIR} failed")
endif()

set(dlls ${BINARY_DIR}/dmfont-encoder.dll)
if(GS1)
  list(APPEND dlls ${BINARY_DIR}/gs1/dmfont-gs1.dll)
endif()
file(MAKE_DIRECTORY ${DESTINATION})
foreach(dll IN LISTS dlls)
  cmake_path(GET dll FILENAME dll_name)
  file(COPY_FILE ${dll} ${DESTINATION}/${dll_name} ONLY_IF_DIFFERENT)
endforeach()
