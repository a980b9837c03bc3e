#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# wine32 (the 32-bit Windows tests under Wine) is an i386 package: enable that
# architecture once, and refresh the package lists only when it was just added.
set -euo pipefail
if dpkg --print-foreign-architectures | grep -qx i386; then exit 0; fi
if [ "$(id -u)" -ne 0 ]; then
  echo "the i386 architecture is not enabled (run as root: dpkg --add-architecture i386)" >&2
  exit 1
fi
dpkg --add-architecture i386
apt-get -o DPkg::Lock::Timeout=600 update -qq
