# SPDX-License-Identifier: MIT
# dmfont_require(<found> <what> <debian-package>): stops the configure, naming the Debian
# package, when an optional dependency of a part that was asked for is missing.
function(dmfont_require found what package)
  if(NOT ${found})
    message(FATAL_ERROR "${what} is needed here but was not found: on Debian, "
                        "apt-get install ${package} (or turn the part off)")
  endif()
endfunction()
