#!/usr/bin/env bash
# Runs every test: builds all flavours, then one CTest run over the host unit tests, the same tests
# under ASan/UBSan, the Windows test programs under Wine, the fuzz corpora replays and short fuzzing
# sessions, and the end-to-end runs of the module. Extra arguments go to ctest (e.g. -R wine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash tools/wine-prefix.sh

# One X server and one persistent wineserver for the whole run: Wine's background processes would
# otherwise inherit CTest's output pipes and keep it waiting.
export WINEPREFIX="$PWD/build/wine/prefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export HOME_FOR_WINE="$PWD/build/wine/home"
mkdir -p "$HOME_FOR_WINE"
jobs=$(nproc 2>/dev/null || echo 2)
xvfb-run -a bash -c '
  set -u
  wineserver -p >/dev/null 2>&1 </dev/null
  wine cmd /c exit 0 >/dev/null 2>&1 </dev/null
  ctest --test-dir build/host --output-on-failure -j'"$jobs"' "$@"
  rc=$?
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  exit $rc' _ "$@"
