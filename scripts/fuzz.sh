#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer harnesses with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each for a while.
#   scripts/fuzz.sh [seconds per fuzzer, default 60]
# Each fuzzer starts from fuzz/corpus and keeps the inputs it finds in
# build-fuzz/corpus/<harness>/ (never in the saved corpus); a failing input is
# written to build-fuzz/artifacts/ and ends the script with an error.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/deps.sh" core fuzz
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DDMFONT_SANITIZE=ON -DDMFONT_BUILD_FUZZ=ON \
  -DDMFONT_BUILD_TESTS=OFF -DDMFONT_BUILD_TOOLS=OFF -DDMFONT_BUILD_FONT=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 4)" --target fuzz_encode fuzz_decode fuzz_lookahead
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for harness in encode decode lookahead; do
  mkdir -p "$build/corpus/$harness" "$build/artifacts"
  echo "== fuzz_$harness for $seconds s"
  # -max_len leaves room for messages past the 1999-byte limit.
  "$build/fuzz/fuzz_$harness" -max_total_time="$seconds" -max_len=2200 -timeout=20 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$harness-" \
    "$build/corpus/$harness" "$root/fuzz/corpus"
done
