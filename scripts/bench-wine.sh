#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The encode benchmark for the Windows DLLs under Wine, against the Linux library built
# from the same sources: one timing host (bench/bench_host.cpp) built for Linux and with
# MinGW-w64 for 32- and 64-bit Windows; for every corpus message the median time per
# encode (the whole grid read back) and its ratio to the Linux build.
#   scripts/bench-wine.sh [build-dir]     (default: build-bench-wine)
# Needs the MinGW-w64 toolchains and Wine (wine32:i386 for the 32-bit DLL), which
# scripts/deps.sh installs. Not a test: timings on a shared machine move between runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(mkdir -p "${1:-$root/build-bench-wine}" && cd "${1:-$root/build-bench-wine}" && pwd)"
jobs="$(nproc 2>/dev/null || echo 4)"
common=(-DCMAKE_BUILD_TYPE=Release -DDMFONT_BUILD_TESTS=OFF -DDMFONT_BUILD_TOOLS=OFF
  -DDMFONT_BUILD_FONT=OFF -DDMFONT_BUILD_GS1=OFF -DDMFONT_BUILD_BENCH=OFF)

# Linux: libdmfont.so and the host linked to it.
cmake -S "$root" -B "$build/linux" "${common[@]}" >/dev/null
cmake --build "$build/linux" -j "$jobs" --target dmfont >/dev/null
c++ -O2 -std=c++17 -I"$root/include" -I"$root/bench" "$root/bench/bench_host.cpp" \
  -L"$build/linux" -ldmfont -Wl,-rpath,"$build/linux" -o "$build/linux/bench_host"

# Windows: dmfont.dll of each architecture and the host linked to its import library.
arches=()
for arch in i686 x86_64; do
  if ! command -v "$arch-w64-mingw32-g++" >/dev/null; then
    echo "no $arch-w64-mingw32-g++: skipping the $arch DLL" >&2
    continue
  fi
  dir="$build/$arch"
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$arch.cmake" \
    "${common[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" --target dmfont >/dev/null
  "$arch-w64-mingw32-g++" -O2 -std=c++17 -I"$root/include" -I"$root/bench" \
    "$root/bench/bench_host.cpp" "$dir/libdmfont.dll.a" -static -o "$dir/bench_host.exe"
  arches+=("$arch")
done

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
wineboot -i </dev/null >/dev/null 2>&1 || true

# Three rounds, the hosts in turn, and the fastest round of each host per message, so
# that a change of load on a shared machine does not fall on one host only.
: >"$build/linux.all"
for arch in "${arches[@]}"; do : >"$build/$arch.all"; done
for round in 1 2 3; do
  "$build/linux/bench_host" >>"$build/linux.all"
  for arch in "${arches[@]}"; do
    # Wine's own start-up messages go to stderr; the table comes from stdout.
    (cd "$build/$arch" && wine ./bench_host.exe </dev/null 2>/dev/null | tr -d '\r') >>"$build/$arch.all"
  done
done
wineserver -k 2>/dev/null || true
fastest() {  # name, then the fastest median and the size, in the order of the first round
  awk -F'\t' '!($1 in best) { order[n++] = $1; best[$1] = $2; size[$1] = $3 }
    $2 < best[$1] { best[$1] = $2 } END { for (i = 0; i < n; ++i) print order[i] "\t" best[order[i]] "\t" size[order[i]] }' "$1"
}
fastest "$build/linux.all" >"$build/linux.tsv"
for arch in "${arches[@]}"; do fastest "$build/$arch.all" >"$build/$arch.tsv"; done

echo "Median time per encode in microseconds (fastest of three rounds), the whole grid read;"
echo "ratio = DLL / Linux"
printf '%-14s %8s %5s' message linux size
for arch in "${arches[@]}"; do printf ' %10s %6s' "$arch" ratio; done
echo
while IFS=$'\t' read -r name linux size; do
  printf '%-14s %8s %5s' "$name" "$linux" "$size"
  for arch in "${arches[@]}"; do
    dll="$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$build/$arch.tsv")"
    ratio="$(awk -v a="$dll" -v b="$linux" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else print "-" }')"
    printf ' %10s %6s' "${dll:--}" "$ratio"
  done
  echo
done <"$build/linux.tsv"
