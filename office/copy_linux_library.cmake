# SPDX-License-Identifier: MIT
# Copies a shared library of the build into the extension and replaces the build tree's run
# path, which names this machine's folders, with $ORIGIN: the encoder finds the GS1 converter
# beside itself (cmake -P). Variables: SOURCE, DESTINATION; RUN_PATH ON for a library that
# has a run path.
foreach(var SOURCE DESTINATION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(COPY_FILE ${SOURCE} ${DESTINATION})
if(RUN_PATH)
  file(RPATH_SET FILE ${DESTINATION} NEW_RPATH "$ORIGIN")
endif()
