#!/usr/bin/env bash
# fuzz-run.sh PROGRAM CORPUS WORKDIR SECONDS
# A short libFuzzer session: new inputs go to WORKDIR/corpus (the committed corpus is only read),
# a crash, leak, timeout or sanitizer report leaves its input in WORKDIR and fails the run.
set -u
prog=$1 corpus=$2 work=$3 secs=$4
mkdir -p "$work/corpus" "$work/artifacts"
exec "$prog" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$corpus"
