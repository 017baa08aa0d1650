#!/usr/bin/env bash
# Copies the dialog pictures of the user guide from the last run of the Wine test wine.e2e.guide
# (tests/tools/e2e_guide.py) into docs/img/, recompressed (the window driver writes its PNGs with
# little compression). Run the test first:
#   bash scripts/test.sh -R wine.e2e.guide && bash tools/update-guide-images.sh
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
from="${1:-$here/build/win32/e2e/guide}"
to="$here/docs/img"
mkdir -p "$to"
pictures=(start_dialog/start.png license_dialog/license.png extracting/extracting.png
          damaged/damaged_message.png damaged/damaged_log.png)
for picture in "${pictures[@]}"; do
  if [ ! -f "$from/$picture" ]; then
    echo "update-guide-images: $from/$picture is missing; run the test wine.e2e.guide first" >&2
    exit 1
  fi
done
python3 - "$from" "$to" "${pictures[@]}" <<'PY'
import os, struct, sys, zlib

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

src, dst, names = sys.argv[1], sys.argv[2], sys.argv[3:]
for name in names:
    data = open(os.path.join(src, name), "rb").read()
    pos, head, idat = 8, None, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IHDR":
            head = data[pos + 8:pos + 8 + n]
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(zlib.decompress(idat), 9))
    out += chunk(b"IEND", b"")
    open(os.path.join(dst, os.path.basename(name)), "wb").write(out)
print("update-guide-images: %d pictures written to docs/img/" % len(names))
PY
