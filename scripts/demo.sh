#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the tool needs, builds it and prints a sample message as its font grid and as
# a terminal preview.
# Usage: scripts/demo.sh [MESSAGE]   (BUILD_DIR overrides the build directory, default build-demo)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-demo}"
message="${1:-Hello from dmfont}"

"$root/scripts/deps.sh" demo
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDMFONT_BUILD_TESTS=OFF \
  -DDMFONT_BUILD_TOOLS=ON -DDMFONT_BUILD_FONT=ON >/dev/null
cmake --build "$build" --target dmfont_cli -j "$(nproc)" >/dev/null
tool="$build/tools/dmfont"

echo "dmfont '$message'   (the grid: print these lines in the dmfont font)"
"$tool" "$message"
echo
echo "dmfont -f utf8 '$message'"
"$tool" -f utf8 "$message"
