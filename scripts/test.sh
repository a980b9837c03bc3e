#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what every part needs, builds dmfont with warnings as errors and runs every test.
#   scripts/test.sh             Release build in build/, every part, all tests
#   scripts/test.sh --sanitize  ASan+UBSan build in build-asan/, all tests but the
#                               cross-built Windows ones (they do not link the sanitizers)
#   scripts/test.sh --scalar    the SSE2 paths compiled out, in build-scalar/: the unit,
#                               decoder and fuzz replay tests
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
jobs="$(nproc 2>/dev/null || echo 4)"
# Every part asked for by name, so that a missing dependency stops the configure.
parts=(-DDMFONT_WARNINGS_AS_ERRORS=ON -DDMFONT_BUILD_TESTS=ON -DDMFONT_BUILD_TOOLS=ON
  -DDMFONT_BUILD_FONT=ON -DDMFONT_BUILD_GS1=ON)
case "${1:-}" in
  --sanitize)
    build="$root/build-asan"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDMFONT_SANITIZE=ON "${parts[@]}"
    cmake --build "$build" -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE 'windows|office|wasm'
    ;;
  --scalar)
    build="$root/build-scalar"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDMFONT_NO_SSE2=ON \
      -DDMFONT_WARNINGS_AS_ERRORS=ON -DDMFONT_BUILD_TESTS=ON -DDMFONT_BUILD_TOOLS=OFF \
      -DDMFONT_BUILD_FONT=OFF
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -L 'unit|decode|fuzz|alloc|gs1'
    ;;
  "")
    build="$root/build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "${parts[@]}" \
      -DDMFONT_BUILD_WASM=ON -DDMFONT_BUILD_OFFICE=ON
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: scripts/test.sh [--sanitize|--scalar]" >&2
    exit 2
    ;;
esac
