#!/usr/bin/env bash
# End-to-end extraction speed of the product, as users run it.
#
#   bench/e2e.sh [--pairs N] [--build ROOT] ZIPS              archives made by the shared corpus
#                                                             script (its zips/ folder, or the
#                                                             folder above it)
#   bench/e2e.sh [--pairs N] [--build ROOT] --make-corpus SCRIPT   runs that script first, into a
#                                                             temporary folder (several minutes)
#
# ROOT is the superbuild's folder (default build/ of this tree): host/sfxtool, win32/sfx.exe,
# win32/sfxtool.exe and win32/windriver.exe. For each of the mixed, text and random Deflate archives
# and an archive of 10,000 small files in a few folders that the script makes itself, it alternates
# N pairs (default 9, the order swapped every pair, a fresh destination every run):
#   host:  `sfxtool x ARCHIVE DEST` against `unzip -q -o ARCHIVE -d DEST`
#   Wine:  the module (`setup.exe /S1 /D...`, built from the archive) against `sfxtool.exe x`
# and prints the median times and the median of the per-pair ratios (above 1: ours is faster).
# Then the module's size, the time from starting setup.exe to its visible start dialog under Wine
# (median of N), and the system calls the host tool makes per member of the small-file archive.
# The machines are shared: only same-run ratios mean something.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pairs=9
root=$here/build
zips=""
make_corpus=""
while [ $# -gt 0 ]; do
  case $1 in
    --pairs) pairs=$2; shift 2 ;;
    --build) root=$(cd "$2" && pwd); shift 2 ;;
    --make-corpus) make_corpus=$2; shift 2 ;;
    *) zips=$1; shift ;;
  esac
done
[ "$pairs" -ge 9 ] || pairs=9
work=$(mktemp -d "${TMPDIR:-/tmp}/sfx-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -n "$make_corpus" ]; then
  WORK=$work/corpus bash "$make_corpus" > "$work/make_corpus.log" 2>&1
  zips=$work/corpus/zips
fi
[ -n "$zips" ] || { sed -n '2,8p' "$0" >&2; exit 2; }
[ -d "$zips/zips" ] && zips=$zips/zips
zips=$(cd "$zips" && pwd)
tool=$root/host/sfxtool
module=$root/win32/sfx.exe
tool_exe=$root/win32/sfxtool.exe
driver=$root/win32/windriver.exe
for f in "$tool" "$module" "$tool_exe" "$driver" "$zips/mixed-deflate.zip" "$zips/text-deflate.zip" \
         "$zips/random-deflate.zip"; do
  [ -e "$f" ] || { echo "e2e.sh: missing $f" >&2; exit 2; }
done

# The archive of small files: 10,000 files of 0 to 2,047 bytes of text in 10 folders.
python3 - "$work/small" <<'EOF'
import os, random, sys
root = sys.argv[1]
rng = random.Random(1)
words = [b"member", b"folder", b"archive", b"the", b"of", b"setup", b"window", b"data", b"\n"]
for d in range(10):
    os.makedirs(os.path.join(root, "d%02d" % d))
    for i in range(1000):
        n = rng.randrange(2048)
        text = b" ".join(rng.choice(words) for _ in range(n // 5 + 1))[:n]
        with open(os.path.join(root, "d%02d" % d, "f%04d.txt" % i), "wb") as f:
            f.write(text)
EOF
(cd "$work/small" && zip -q -r "$work/small-deflate.zip" .)
archives="$zips/mixed-deflate.zip $zips/text-deflate.zip $zips/random-deflate.zip $work/small-deflate.zip"

export WINEPREFIX=${WINEPREFIX:-$root/wine/prefix} WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
[ -d "$WINEPREFIX" ] || bash "$here/tools/wine-prefix.sh" > /dev/null 2>&1
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
now() { date +%s.%N; }
# Seconds that "$@" takes, its output dropped; a failure stops the benchmark.
timed() {
  local t0 t1
  t0=$(now)
  "$@" > /dev/null 2>&1 || { echo "e2e.sh: failed: $*" >&2; exit 1; }
  t1=$(now)
  echo "$t1 - $t0" | bc -l
}
fresh() { rm -rf "$work/dest"; mkdir -p "$work/dest"; }
# median of the numbers on stdin
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# run_pairs NAME-A NAME-B CMD-A... -- CMD-B...: N alternating pairs; prints medians and the ratio b/a.
run_pairs() {
  local label=$1 name_a=$2 name_b=$3; shift 3
  local a=() b=()
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  : > "$work/ta"; : > "$work/tb"; : > "$work/ratio"
  for ((i = 0; i < pairs; i++)); do
    local ta tb
    if ((i % 2)); then
      fresh; tb=$(timed "${b[@]}"); fresh; ta=$(timed "${a[@]}")
    else
      fresh; ta=$(timed "${a[@]}"); fresh; tb=$(timed "${b[@]}")
    fi
    echo "$ta" >> "$work/ta"; echo "$tb" >> "$work/tb"; echo "$tb / $ta" | bc -l >> "$work/ratio"
  done
  printf '%-34s %s %.3f s  %s %.3f s  %s/%s time %.2f (median of %d pairs)\n' "$label" "$name_a" \
    "$(median < "$work/ta")" "$name_b" "$(median < "$work/tb")" "$name_b" "$name_a" "$(median < "$work/ratio")" "$pairs"
}

echo "== host: sfxtool x against unzip -q -o"
for z in $archives; do
  run_pairs "$(basename "$z")" sfxtool unzip "$tool" x "$z" "$work/dest" -y -- unzip -q -o "$z" -d "$work/dest"
done

# Overwrite=1 as sfxtool's -y: the corpora hold names that differ only in case, which the module
# would otherwise ask about.
printf 'Title=Benchmark\r\nOverwrite=1\r\n' > "$work/script.txt"
xvfb-run -a bash -s "$work" "$pairs" "$module" "$tool" "$tool_exe" "$driver" "$archives" <<'EOF'
set -euo pipefail
work=$1 pairs=$2 module=$3 tool=$4 tool_exe=$5 driver=$6 archives=$7
wineserver -p > /dev/null 2>&1 < /dev/null
wine cmd /c exit 0 > /dev/null 2>&1 < /dev/null
trap 'wineserver -k > /dev/null 2>&1; wineserver -w > /dev/null 2>&1' EXIT
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
now() { date +%s.%N; }
timed() {
  local t0 t1
  t0=$(now)
  "$@" > /dev/null 2>&1 || { echo "e2e.sh: failed: $*" >&2; exit 1; }
  t1=$(now)
  echo "$t1 - $t0" | bc -l
}
fresh() { rm -rf "$work/dest"; mkdir -p "$work/dest"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
dest=$(winpath "$work/dest")
# The destination is also the current folder, as in the end-to-end tests.
module_run() { (cd "$work/dest" && wine "$work/setup.exe" /S1 "/D$dest"); }

echo "== Wine: the module (setup.exe /S1) against sfxtool.exe x"
for z in $archives; do
  "$tool" build -o "$work/setup.exe" --script "$work/script.txt" --module "$module" "$z" > /dev/null
  members=$("$tool" l "$z" | tail -1 | awk '{ print $3 }')
  : > "$work/ta"; : > "$work/tb"; : > "$work/ratio"
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2)); then
      fresh; tb=$(timed wine "$tool_exe" x "$(winpath "$z")" "$dest" -y)
      fresh; ta=$(timed module_run)
    else
      fresh; ta=$(timed module_run)
      fresh; tb=$(timed wine "$tool_exe" x "$(winpath "$z")" "$dest" -y)
    fi
    echo "$ta" >> "$work/ta"; echo "$tb" >> "$work/tb"; echo "$tb / $ta" | bc -l >> "$work/ratio"
  done
  ma=$(median < "$work/ta")
  printf '%-34s module %.3f s (%.3f ms a member)  sfxtool.exe %.3f s  sfxtool.exe/module time %.2f (median of %d pairs)\n' \
    "$(basename "$z")" "$ma" "$(echo "$ma * 1000 / $members" | bc -l)" "$(median < "$work/tb")" \
    "$(median < "$work/ratio")" "$pairs"
done

# From the start of setup.exe to its start dialog on the screen (windriver polls for it), then closed.
"$tool" build -o "$work/setup.exe" --script "$work/script.txt" --module "$module" "$work/small-deflate.zip" > /dev/null
: > "$work/tstart"
for ((i = 0; i < pairs; i++)); do
  fresh
  t0=$(now)
  (cd "$work/dest" && exec timeout 60 wine "$work/setup.exe" > /dev/null 2>&1) &
  pid=$!
  hwnd=$(wine "$driver" wait --exe setup.exe --timeout 20000 | head -1)
  t1=$(now)
  echo "$t1 - $t0" | bc -l >> "$work/tstart"
  wine "$driver" close "$hwnd" > /dev/null 2>&1 || true
  wait "$pid" 2> /dev/null || true
done
printf 'start dialog visible under Wine after %.3f s (median of %d)\n' "$(median < "$work/tstart")" "$pairs"
EOF

printf 'module size: %d bytes\n' "$(stat -c %s "$module")"
if command -v strace > /dev/null; then
  fresh
  strace -f -c -o "$work/strace.txt" "$tool" x "$work/small-deflate.zip" "$work/dest" -y > /dev/null 2>&1
  calls=$(awk '$NF == "total" { print $(NF-2) }' "$work/strace.txt")
  printf 'host sfxtool x: %.1f system calls a member (10,000 small files)\n' "$(echo "$calls / 10010" | bc -l)"
  fresh
  strace -f -c -o "$work/strace.txt" unzip -q -o "$work/small-deflate.zip" -d "$work/dest" > /dev/null 2>&1
  calls=$(awk '$NF == "total" { print $(NF-2) }' "$work/strace.txt")
  printf 'unzip -q -o:    %.1f system calls a member\n' "$(echo "$calls / 10010" | bc -l)"
fi
