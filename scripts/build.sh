#!/usr/bin/env bash
# Builds every flavour: build/host (native, with the unit tests and tools), build/asan, build/fuzz and
# build/win32 (the module build/win32/sfx.exe and the Windows test programs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/host -DCMAKE_BUILD_TYPE=Release -DSFX_SUPERBUILD=ON >/dev/null
cmake --build build/host -j"$jobs"
