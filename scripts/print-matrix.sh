#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints a 10 x 10, "Hello from dmfont" (18 x 18), a 16 x 48 and a 144 x 144 symbol through the
# barcode font in every host here (Chromium print to PDF and screenshots, LibreOffice Writer and
# Calc, Pillow with its basic and its default (raqm) text layout, and the tool's -f pdf and
# -f html when the build has the tool) at every size, rasterises the PDFs at 203, 300 and
# 600 dpi with and without anti-aliasing, reads everything back with zxing-cpp and libdmtx and
# prints the pass table. A measurement, not a test: the full matrix takes about 6 minutes on
# 8 jobs; --quick takes a subset of the sizes, --compact prints one column of failures.
#   scripts/print-matrix.sh [--build DIR] [--quick] [--hosts a,b] [--pt 6,7] [--px 9,10]
#                           [--dpi 300] [--jobs N] [--json FILE] [--keep DIR] [--compact] [-v]
# The font and library come from DIR (default build/); --ttf, --woff2 and --library override.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
library="$build/libdmfont.so"
[ -e "$library" ] || library="$(ls "$build"/libdmfont.so* 2>/dev/null | head -n 1)"
cli=()
[ -x "$build/tools/dmfont" ] && cli=(--cli "$build/tools/dmfont")
exec /usr/bin/python3 "$root/scripts/print_matrix.py" --ttf "$build/fonts/dmfont.ttf" \
  --woff2 "$build/fonts/dmfont.woff2" --library "$library" "${cli[@]}" "${args[@]}"
