#!/usr/bin/env bash
# The main job: builds everything, then starts the module under Wine (headless) and reports how
# it ended. Pass arguments to hand them to the module.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash tools/wine-prefix.sh
set +e
xvfb-run -a bash -c 'tools/wine-run.sh build/win32/sfx.exe "$@"; rc=$?; wineserver -k 2>/dev/null; exit $rc' _ "$@"
rc=$?
set -e
echo "sfx.exe exit code: $rc"
exit $rc
