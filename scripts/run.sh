#!/usr/bin/env bash
# The main job: builds the module, makes the demonstration installer from examples/demo (its files
# and its script with a title, an HTML text and a license) and runs it under Wine.
#   with a display ($DISPLAY set): the dialogs are on your screen, to use as an installer's user;
#   without one: under Xvfb at silent level 1 into build/run/installed, then it lists what was
#   extracted where.
# Either way it ends with the installer's exit code. Further arguments go to the installer.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -x build/host/sfxtool ] && [ -f build/win32/sfx.exe ]; then
  # Built before: bring the two programs this needs up to date, nothing else.
  cmake --build build/win32 --target sfx -j4 >/dev/null
  cmake --build build/host --target sfxtool -j4 >/dev/null
else
  bash scripts/build.sh
fi
bash tools/wine-prefix.sh

mkdir -p build/run
installer=build/run/demo-setup.exe
build/host/sfxtool build --module build/win32/sfx.exe -o "$installer" --script examples/demo/setup.txt \
  examples/demo/payload >/dev/null
echo "installer: $installer ($(stat -c %s "$installer") bytes; the module alone $(stat -c %s build/win32/sfx.exe))"

# The installer starts in its destination: the start dialog offers its current folder (the
# script's Path replaces it), and nothing can land beside the sources.
here="$PWD"
dest="$here/build/run/installed"
rm -rf "$dest"
mkdir -p "$dest"
cd "$dest"
set +e
if [ -n "${DISPLAY:-}" ]; then
  "$here/tools/wine-run.sh" "$here/$installer" "$@"
  rc=$?
else
  xvfb-run -a bash -c '"$0" "$@"; rc=$?; wineserver -k 2>/dev/null; exit $rc' "$here/tools/wine-run.sh" \
    "$here/$installer" /S1 "/DZ:${dest//\//\\}" "$@" 2> >(grep -v '^X connection to' >&2)
  rc=$?
  echo "extracted into $dest:"
  if [ -d "$dest" ]; then
    (cd "$dest" && find . -type f -printf '  %P  (%s bytes)\n' | sort)
  else
    echo "  (nothing)"
  fi
fi
set -e
echo "exit code: $rc"
exit $rc
