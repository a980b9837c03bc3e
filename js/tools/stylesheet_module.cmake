# SPDX-License-Identifier: MIT
# Writes dmfont.css as a JavaScript module (stylesheet.js), so that render() and fontFace() add
# the very rules of the stylesheet the package ships:
#
#   cmake -DINPUT=dmfont.css -DOUTPUT=stylesheet.js -P stylesheet_module.cmake
#
# Comments and runs of white space go; the font face's relative URL stays for core.js to
# replace by the font's own URL (a style element resolves URLs against the page).
file(READ "${INPUT}" css)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" css "${css}")
string(REGEX REPLACE "[ \t\r\n]+" " " css "${css}")
string(REGEX REPLACE " ?([{};,>]) ?" "\\1" css "${css}")
string(REGEX REPLACE ": " ":" css "${css}")
string(STRIP "${css}" css)
foreach(needed "@font-face{" "url('./dmfont.woff2')" ".dmfont-symbol{" ".dmfont-grid{")
  string(FIND "${css}" "${needed}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${INPUT} lacks ${needed}, which core.js reads")
  endif()
endforeach()
string(REPLACE "\\" "\\\\" css "${css}")
string(REPLACE "'" "\\'" css "${css}")
file(WRITE "${OUTPUT}.tmp"
     "// SPDX-License-Identifier: MIT\n"
     "// dmfont.css as a string, written by the build from that file (tools/stylesheet_module.cmake).\n"
     "export const STYLESHEET = '${css}';\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
