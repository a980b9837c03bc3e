#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages of scripts/packages/*.txt that are missing, or of the named
# lists only: scripts/deps.sh demo  (scripts/packages/demo.txt). A list with an i386 package
# (wine32:i386 of windows.txt) first enables that architecture (packages/setup-arch.sh).
# As root it runs apt-get itself; otherwise it only reports what is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=()
if [ $# -gt 0 ]; then
  for name in "$@"; do lists+=("$here/packages/$name.txt"); done
else
  lists=("$here"/packages/*.txt)
fi
wanted=()
for list in "${lists[@]}"; do
  while read -r line; do
    line="${line%%#*}"
    for pkg in $line; do wanted+=("$pkg"); done
  done < "$list"
done
for pkg in "${wanted[@]}"; do
  if [[ "$pkg" == *:i386 ]]; then
    "$here/packages/setup-arch.sh"
    break
  fi
done
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages (run as root to install): ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
