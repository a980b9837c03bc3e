#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Footprint of each library (libdmfont.so, libdmfont-encoder.so, libdmfont-gs1.so): text,
# data and bss against the targets (text + data at most 200 KB, bss at most 256 KB),
# sizeof(EncoderState), and libdmfont's largest symbols.
#   scripts/footprint.sh [build-dir]     (default: build-footprint, a Release build of the library)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-footprint}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDMFONT_BUILD_TESTS=OFF \
    -DDMFONT_BUILD_TOOLS=OFF -DDMFONT_BUILD_FONT=OFF -DDMFONT_BUILD_GS1=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 4)" \
  --target dmfont dmfont_encoder dmfont_gs1 >/dev/null

kib() { awk -v b="$1" 'BEGIN { printf "%.1f KiB", b / 1024 }'; }
verdict() { if (( $1 <= $2 )); then echo "met"; else echo "NOT MET"; fi; }
for name in libdmfont.so libdmfont-encoder.so gs1/libdmfont-gs1.so; do
  lib="$(readlink -f "$build/$name")"
  read -r text data bss _ < <(size "$lib" | tail -n 1)
  echo "$(basename "$name"): $(stat -c %s "$lib") bytes on disk"
  printf '  %-12s %8d bytes  %s\n' text "$text" "$(kib "$text")" data "$data" "$(kib "$data")" \
    bss "$bss" "$(kib "$bss")"
  echo "  text + data $(kib $((text + data))) (target <= 200 KiB: $(verdict $((text + data)) 204800))"
  echo "  bss         $(kib "$bss") (target <= 256 KiB: $(verdict "$bss" 262144))"
done
lib="$(readlink -f "$build/libdmfont.so")"

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
cat >"$probe/size.cpp" <<'CPP'
#include <cstdio>
#include "interface/encoder_state.h"
int main() {
  std::printf("sizeof(EncoderState) = %zu bytes\n", sizeof(dmfont::EncoderState));
  return 0;
}
CPP
"${CXX:-c++}" -std=c++17 -I"$root/src" "$probe/size.cpp" -o "$probe/size"
"$probe/size"

echo "largest symbols (bytes, kind, name):"
nm -S --size-sort -C "$lib" | tail -n 12 | tac | while read -r _ size kind name; do
  printf '  %8d %s %s\n' "$((16#$size))" "$kind" "$name"
done
