#!/bin/sh
# SPDX-License-Identifier: MIT
# Wine for the CTest tests, on the prefix $WINEPREFIX:
#   start          fixture setup: a persistent wineserver, the prefix initialised (once: a
#                  64-bit prefix runs both 32- and 64-bit programs) and Wine's services started
#   run PROGRAM..  runs a Windows program and passes on its output and exit status
#   stop           fixture cleanup: ends the wineserver and with it every Wine process
# Wine starts service processes that outlive the program that needed them. They must never
# inherit CTest's output pipes (CTest would wait for them), so every Wine process here gets
# /dev/null or a file for its standard streams.
set -eu
: "${WINEPREFIX:?WINEPREFIX must be set}"
wineserver="${WINESERVER:-wineserver}"
wine="${WINE:-wine}"
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    # A wineserver already running for this prefix is fine.
    "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    # The registry files appear when the wineserver saves them at its end (stop), so their
    # presence marks a prefix that a previous run initialised completely.
    started=$(date +%s)
    if [ -f "$WINEPREFIX/system.reg" ]; then
      wineboot </dev/null >/dev/null 2>&1
      echo "Wine prefix $WINEPREFIX started in $(( $(date +%s) - started )) s"
    else
      wineboot -i </dev/null >/dev/null 2>&1
      echo "Wine prefix $WINEPREFIX initialised in $(( $(date +%s) - started )) s"
    fi
    ;;
  run)
    shift
    out=$(mktemp)
    err=$(mktemp)
    trap 'rm -f "$out" "$err"' EXIT
    status=0
    "$wine" "$@" </dev/null >"$out" 2>"$err" || status=$?
    cat "$out"
    cat "$err" >&2
    exit $status
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start | run PROGRAM [ARGUMENTS...] | stop" >&2
    exit 2
    ;;
esac
