#!/usr/bin/env bash
# Runs a Windows program under Wine for the test suite: quiet, in the suite's own prefix, with the
# program's exit code passed through. scripts/test.sh starts one persistent wineserver (and the X
# server) for the whole run; run alone, this starts what it needs itself.
set -u
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}"
export WINEPREFIX="${WINEPREFIX:-$here/build/wine/prefix}"
export WINEARCH="${WINEARCH:-win32}"
if [ ! -d "$WINEPREFIX" ]; then
  bash "$here/tools/wine-prefix.sh" >/dev/null 2>&1
fi
exec wine "$@"
