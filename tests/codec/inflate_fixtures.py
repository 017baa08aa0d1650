#!/usr/bin/env python3
"""Writes raw Deflate and Deflate64 streams with their expected output for the decoder tests.

usage: inflate_fixtures.py OUTDIR

Deflate streams come from zlib (raw, windowBits -15) at several levels and strategies; Deflate64
streams from 7-Zip (`7z a -tzip -mm=Deflate64`), cut out of the archive it writes. Every fixture is
NAME.raw (the stream) and NAME.out (the bytes it must decode to); index.txt lists "NAME METHOD" with
METHOD 8 (Deflate) or 9 (Deflate64). All data is generated from fixed seeds, so the files are the
same on every run.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

WORDS = ("the of and to in is that for it as was with be by on not he this are or his from at which "
         "but have an they you were her she there been one all we their has would when if so no what "
         "window buffer decoder stream archive member table entry length distance literal").split()


def text(size, seed):
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        line = " ".join(rnd.choice(WORDS) for _ in range(rnd.randint(3, 14)))
        out += line.encode() + (b".\n" if rnd.random() < 0.3 else b"\n")
    return bytes(out[:size])


def binary(size, seed):
    """Records with counters, small values and repeated chunks: matches at many distances."""
    rnd = random.Random(seed)
    out = bytearray()
    n = 0
    while len(out) < size:
        kind = rnd.random()
        if kind < 0.5:
            out += struct.pack("<IHBB", n, rnd.randint(0, 300), rnd.randint(0, 3), 0)
            n += 1
        elif kind < 0.8 and len(out) > 64:
            start = rnd.randint(max(0, len(out) - 30000), len(out) - 8)
            out += out[start:start + rnd.randint(4, 300)]
        else:
            out += rnd.randbytes(rnd.randint(1, 40))
    return bytes(out[:size])


def noise(size, seed):
    return random.Random(seed).randbytes(size)


def runs(size, seed):
    """Runs of one byte and short patterns (distances 1 to 7), with some noise between."""
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        period = rnd.randint(1, 7)
        pattern = rnd.randbytes(period)
        out += pattern * rnd.randint(1, 2000 // period)
        out += rnd.randbytes(rnd.randint(0, 5))
    return bytes(out[:size])


def far_repeats(size, seed):
    """Blocks of noise repeated 33,000 to 65,000 bytes later: only Deflate64 distances reach them."""
    rnd = random.Random(seed)
    out = bytearray(rnd.randbytes(65536))
    while len(out) < size:
        back = rnd.randint(33000, 65000)
        start = len(out) - back
        out += out[start:start + rnd.randint(200, 3000)]
        out += rnd.randbytes(rnd.randint(0, 50))
    return bytes(out[:size])


def mixed(size, seed):
    parts = [text(size // 3, seed), binary(size // 3, seed + 1), runs(size - 2 * (size // 3), seed + 2)]
    return b"".join(parts)


def deflate(data, level, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    return c.compress(data) + c.flush()


def deflate64(data, workdir):
    """The raw member data of a one-member archive written by 7-Zip with Deflate64."""
    src = os.path.join(workdir, "member.bin")
    archive = os.path.join(workdir, "a.zip")
    with open(src, "wb") as f:
        f.write(data)
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["7z", "a", "-tzip", "-mm=Deflate64", "-mx=9", archive, src], check=True,
                   stdout=subprocess.DEVNULL)
    with zipfile.ZipFile(archive) as z:
        info = z.infolist()[0]
        if info.compress_type != 9:
            raise SystemExit("7z stored the member with method %d" % info.compress_type)
    with open(archive, "rb") as f:
        f.seek(info.header_offset)
        local = f.read(30)
        name_len, extra_len = struct.unpack("<HH", local[26:30])
        f.seek(info.header_offset + 30 + name_len + extra_len)
        return f.read(info.compress_size)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    index = []

    def emit(name, method, stream, data):
        with open(os.path.join(out_dir, name + ".raw"), "wb") as f:
            f.write(stream)
        with open(os.path.join(out_dir, name + ".out"), "wb") as f:
            f.write(data)
        index.append("%s %d" % (name, method))

    # Window-edge sizes and one large member.
    for size in (0, 1, 65535, 65536, 65537, 3 * 1024 * 1024):
        emit("text-%d" % size, 8, deflate(text(size, size), 6), text(size, size))
    sample = mixed(300000, 7)
    for level in range(10):
        emit("mixed-level%d" % level, 8, deflate(sample, level), sample)
    for label, strategy in (("filtered", zlib.Z_FILTERED), ("huffman", zlib.Z_HUFFMAN_ONLY),
                            ("rle", zlib.Z_RLE), ("fixed", zlib.Z_FIXED)):
        emit("mixed-" + label, 8, deflate(sample, 6, strategy), sample)
    emit("binary-level9", 8, deflate(binary(500000, 3), 9), binary(500000, 3))
    emit("runs-level9", 8, deflate(runs(400000, 4), 9), runs(400000, 4))
    emit("noise-level6", 8, deflate(noise(200000, 5), 6), noise(200000, 5))

    work = tempfile.mkdtemp()
    try:
        for name, data in (("d64-far", far_repeats(600000, 11)), ("d64-zeros", bytes(1 << 20)),
                           ("d64-text", text(1 << 20, 12)), ("d64-runs", runs(300000, 13)),
                           ("d64-mixed", mixed(300000, 14))):
            emit(name, 9, deflate64(data, work), data)
    finally:
        shutil.rmtree(work)

    with open(os.path.join(out_dir, "index.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
