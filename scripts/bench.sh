#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Encode speed of dmfont against zxing-cpp, libdmtx and zint, side by side.
#   scripts/bench.sh [benchmark flags...]
# Builds Release with DMFONT_BUILD_BENCH=ON in build-bench/ and runs the
# benchmark; the table at the end gives each median per encode, the symbol
# sizes chosen and dmfont / fastest peer per message (target: at most 0.25).
# Flags go to Google Benchmark, e.g. --benchmark_filter=lookahead or
# --benchmark_repetitions=15 or --benchmark_out=bench.json.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh" bench
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDMFONT_BUILD_BENCH=ON \
  -DDMFONT_BUILD_TESTS=OFF -DDMFONT_BUILD_TOOLS=OFF -DDMFONT_BUILD_FONT=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 4)" --target dmfont_bench >/dev/null
exec "$build/bench/dmfont_bench" "$@"
