#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the tests need, builds dmfont with warnings as errors through a preset of
# CMakePresets.json and runs its tests.
#   scripts/test.sh             preset dev: Release build in build/, every part, all tests
#   scripts/test.sh --sanitize  preset sanitize: ASan+UBSan build in build-asan/, all tests
#                               but the cross-built Windows ones (they do not link the
#                               sanitizers), the office extension and the WebAssembly module
#   scripts/test.sh --scalar    preset scalar: the SSE2 paths compiled out, in build-scalar/:
#                               the unit, decoder, thread, fuzz replay and GS1 tests
#   scripts/test.sh --tsan      preset tsan: ThreadSanitizer build in build-tsan/: the unit
#                               and thread tests
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in
  "") preset=dev ;;
  --sanitize) preset=sanitize ;;
  --scalar) preset=scalar ;;
  --tsan) preset=tsan ;;
  *)
    echo "usage: scripts/test.sh [--sanitize|--scalar|--tsan]" >&2
    exit 2
    ;;
esac
# The package lists of every test (not the benchmark's, the fuzzers' or the demo's).
"$root/scripts/deps.sh" core decode fonts gs1 office pdf printing python tools wasm windows
jobs="${DMFONT_JOBS:-$(nproc 2>/dev/null || echo 4)}"  # DMFONT_JOBS: on a shared machine
cd "$root"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
