#!/usr/bin/env python3
"""Archives for the engine's end-to-end tests and the fuzz seed corpus, made at test time.

Each maker writes one archive (and, where the case needs them, companion files) into a folder and
returns the archive's file name. Tools: Python's zipfile, Info-ZIP zip (-P, -s, -A, a zip written
to a pipe), 7z (Deflate64), and small hand-built records for the damaged cases.

    fixtures.py OUTDIR    writes every fixture into OUTDIR (used for the fuzz seed corpus)
"""
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

DOS_2001 = (2001, 2, 3, 4, 5, 6)  # an old time that no extraction can produce by accident


def data(n, seed=1):
    """n bytes that compress somewhat but not trivially."""
    out = bytearray()
    x = seed
    while len(out) < n:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out += (b"line %d of the member %d\n" % (x % 1000, seed))
    return bytes(out[:n])


def dos_time(t):
    y, mo, d, h, mi, s = t
    return ((y - 1980) << 25 | mo << 21 | d << 16 | h << 11 | mi << 5 | s // 2)


def write_files(folder, files):
    for name, content in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path) or folder, exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


def run(cmd, cwd, stdout=None):
    subprocess.run(cmd, cwd=cwd, check=True, stdout=stdout or subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# --- Python zipfile ---------------------------------------------------------------------------

def basic(folder):
    """Stored and deflated members in nested folders, with a folder entry."""
    name = "basic.zip"
    with zipfile.ZipFile(os.path.join(folder, name), "w") as z:
        z.writestr(zipfile.ZipInfo("docs/", DOS_2001), b"")
        z.writestr(zipfile.ZipInfo("docs/readme.txt", DOS_2001), data(5000, 1), zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo("stored.bin", DOS_2001), data(150000, 2), zipfile.ZIP_STORED)
        z.writestr(zipfile.ZipInfo("big/deflated.bin", DOS_2001), data(300000, 3), zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo("empty.txt", DOS_2001), b"", zipfile.ZIP_DEFLATED)
    return name


BASIC_FILES = {
    "docs/readme.txt": data(5000, 1),
    "stored.bin": data(150000, 2),
    "big/deflated.bin": data(300000, 3),
    "empty.txt": b"",
}


def many(folder, count=200):
    name = "many.zip"
    with zipfile.ZipFile(os.path.join(folder, name), "w") as z:
        # Not in alphabetical order, so that central-directory order is visible.
        for i in range(count):
            z.writestr(zipfile.ZipInfo("m%03d.txt" % ((i * 37) % count), DOS_2001), b"member %d\n" % i,
                       zipfile.ZIP_DEFLATED)
    return name


def many_order(count=200):
    return ["m%03d.txt" % ((i * 37) % count) for i in range(count)]


def empty(folder):
    name = "empty.zip"
    zipfile.ZipFile(os.path.join(folder, name), "w").close()
    return name


def unsafe_names(folder):
    name = "unsafe.zip"
    with zipfile.ZipFile(os.path.join(folder, name), "w") as z:
        for n in ["../../evil.txt", "C:/x/y.txt", "//srv/share/z.txt", "a:b.txt", "dir/c:d", "..\\..\\back.txt",
                  "/abs.txt", "ok/../../up.txt"]:
            info = zipfile.ZipInfo("placeholder", DOS_2001)
            info.filename = n  # zipfile would clean the name otherwise
            z.writestr(info, b"content of " + n.encode())
    return name


UNSAFE_RESULTS = {
    "evil.txt": b"content of ../../evil.txt",
    "x/y.txt": b"content of C:/x/y.txt",
    "z.txt": b"content of //srv/share/z.txt",
    "b.txt": b"content of a:b.txt",
    "dir/c_d": b"content of dir/c:d",
    "back.txt": b"content of ..\\..\\back.txt",
    "abs.txt": b"content of /abs.txt",
    "up.txt": b"content of ok/../../up.txt",
}


def device_names(folder):
    """Members named after DOS devices, which Windows would open instead of a file."""
    name = "devices.zip"
    with zipfile.ZipFile(os.path.join(folder, name), "w") as z:
        for n in DEVICE_MEMBERS:
            z.writestr(zipfile.ZipInfo(n, DOS_2001), b"content of " + n.encode())
    return name


DEVICE_MEMBERS = ["CON", "dir/nul.txt", "Lpt1 .log", "aux", "COM10.txt", "console.txt", "com0"]
DEVICE_REFUSED = ["CON", "dir\\nul.txt", "Lpt1 .log", "aux"]
DEVICE_RESULTS = {n: b"content of " + n.encode() for n in ["COM10.txt", "console.txt", "com0"]}


def zip64(folder):
    """zipfile's forced Zip64 local headers; Zip64 end record whose end record holds the markers."""
    name = "zip64.zip"
    payload = data(20000, 7)
    path = os.path.join(folder, name)
    with zipfile.ZipFile(path, "w") as z:
        with z.open(zipfile.ZipInfo("z64.bin", DOS_2001), "w", force_zip64=True) as f:
            f.write(payload)
    # Rewrite the end: Zip64 end record, locator, and an end record whose counts, size and offset
    # are all-ones markers, so the directory is found only through the Zip64 record.
    raw = open(path, "rb").read()
    eocd = raw.rfind(b"PK\x05\x06")
    count, cd_size, cd_offset = struct.unpack("<HII", raw[eocd + 10:eocd + 20])
    body = raw[:cd_offset + cd_size]
    z64_pos = len(body)
    z64 = struct.pack("<4sQHHIIQQQQ", b"PK\x06\x06", 44, 45, 45, 0, 0, count, count, cd_size, cd_offset)
    locator = struct.pack("<4sIQI", b"PK\x06\x07", 0, z64_pos, 1)
    end = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    open(path, "wb").write(body + z64 + locator + end)
    return name


ZIP64_FILES = {"z64.bin": data(20000, 7)}


def hand_made(folder, name, members, comment=b"", trailer=b""):
    """A ZIP from (name, content, method, flags, made_by_host, external, crc override) records."""
    out = bytearray()
    central = bytearray()
    for m in members:
        mname, content = m["name"].encode(), m["data"]
        method = m.get("method", 0)
        crc = m.get("crc", zlib.crc32(content))
        t = dos_time(DOS_2001)
        local = struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", 20, 0, method, t & 0xFFFF, t >> 16, crc, len(content),
                            len(content), len(mname), 0)
        offset = len(out)
        out += local + mname + content
        central += struct.pack("<4sBBHHHHHIIIHHHHHII", b"PK\x01\x02", 20, m.get("host", 3), 20, 0, method,
                               t & 0xFFFF, t >> 16, crc, len(content), len(content), len(mname), 0, 0, 0, 0,
                               m.get("external", 0), offset) + mname
    cd_offset = len(out)
    out += central
    out += struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(members), len(members), len(central), cd_offset,
                       len(comment)) + comment + trailer
    open(os.path.join(folder, name), "wb").write(out)
    return name


def method6(folder):
    return hand_made(folder, "method6.zip", [{"name": "imploded.bin", "data": b"x" * 100, "method": 6}])


def method12(folder):
    return hand_made(folder, "method12.zip", [{"name": "bzip2.bin", "data": b"x" * 100, "method": 12}])


def crc_mismatch(folder):
    return hand_made(folder, "crc.zip", [
        {"name": "good.txt", "data": b"fine\n"},
        {"name": "bad.txt", "data": b"damaged\n", "crc": 0x12345678},
        # Made on MS-DOS (host 0) with the read-only attribute.
        {"name": "bad_ro.txt", "data": b"damaged too\n", "crc": 0x12345678, "host": 0, "external": 0x01},
    ])


def cut_central(folder):
    """Three members; the central directory ends inside its third header."""
    name = hand_made(folder, "cut.zip", [{"name": "one.txt", "data": b"1\n"}, {"name": "two.txt", "data": b"2\n"},
                                         {"name": "three.txt", "data": b"3\n"}])
    path = os.path.join(folder, name)
    raw = open(path, "rb").read()
    eocd = raw.rfind(b"PK\x05\x06")
    third = raw.rfind(b"PK\x01\x02", 0, eocd)
    # The directory's third header keeps 20 bytes; the end record (still saying 3 entries) follows
    # right after, with the size and offset it had. The walk reads the cut header into the end record.
    cut = raw[:third + 20]
    end = bytearray(raw[eocd:])
    struct.pack_into("<I", end, 12, len(cut) - struct.unpack("<I", end[16:20])[0])
    # The declared size no longer matches where the record stands: keep offsets consistent by
    # placing the end record so that end position - (offset + size) stays 0.
    open(path, "wb").write(cut + bytes(end))
    return name


def two_end_records(folder):
    """A stored member that itself holds a complete end record, then the real one: the later wins."""
    inner = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, 7, 7, 999, 12345, 0)
    return hand_made(folder, "two_ends.zip", [{"name": "holds_eocd.bin", "data": b"A" * 50 + inner + b"B" * 50}])


def straddle(folder):
    """The end record's signature crosses the boundary between two 8,192-byte blocks."""
    # The file ends 20 bytes after a multiple of 8,192 when the record starts 2 bytes before it.
    base = hand_made(folder, "straddle.zip", [{"name": "s.bin", "data": b""}])
    size0 = os.path.getsize(os.path.join(folder, base))
    pad = (2 * 8192 + 20 - size0) % 8192
    return hand_made(folder, "straddle.zip", [{"name": "s.bin", "data": b"S" * pad}])


# --- Info-ZIP zip and 7z ----------------------------------------------------------------------

def encrypted(folder, password="secret"):
    src = os.path.join(folder, "enc_src")
    write_files(src, {"secret1.txt": data(3000, 11), "sub/secret2.bin": data(70000, 12)})
    run(["zip", "-q", "-r", "-P", password, os.path.abspath(os.path.join(folder, "enc.zip")), "."], src)
    shutil.rmtree(src)
    return "enc.zip"


def failing_password(path):
    """A wrong password whose check byte fails for every member: zip -P draws its headers at random,
    so about one wrong password in 256 passes the one-byte test of a member."""
    with zipfile.ZipFile(path) as z:
        members = [i for i in z.infolist() if i.flag_bits & 1]
        for n in range(1000):
            candidate = "bad%d" % n
            passes = 0
            for info in members:
                try:
                    z.open(info, pwd=candidate.encode()).close()
                    passes += 1
                except RuntimeError:
                    pass
            if passes == 0:
                return candidate
    raise RuntimeError("no failing password")


ENC_FILES = {"secret1.txt": data(3000, 11), "sub/secret2.bin": data(70000, 12)}


def piped(folder, password=None):
    """zip writing to a pipe: every member carries a data descriptor."""
    src = os.path.join(folder, "pipe_src")
    write_files(src, {"p1.txt": data(4000, 21), "p2.bin": data(20000, 22)})
    name = "piped_enc.zip" if password else "piped.zip"
    cmd = ["zip", "-q"] + (["-P", password] if password else []) + ["-", "p1.txt", "p2.bin"]
    with open(os.path.join(folder, name), "wb") as out:
        p = subprocess.Popen(cmd, cwd=src, stdout=subprocess.PIPE)
        out.write(p.stdout.read())
        p.wait()
    shutil.rmtree(src)
    return name


PIPED_FILES = {"p1.txt": data(4000, 21), "p2.bin": data(20000, 22)}


def split(folder):
    """zip -s: volumes split.z01, split.z02, ... and split.zip holding the directory."""
    src = os.path.join(folder, "split_src")
    # Random-looking data so that the volumes really fill up.
    import random
    rnd = random.Random(5)
    files = {"v1.bin": bytes(rnd.getrandbits(8) for _ in range(90000)),
             "v2.txt": data(30000, 31),
             "v3.bin": bytes(rnd.getrandbits(8) for _ in range(80000))}
    write_files(src, files)
    run(["zip", "-q", "-s", "64k", os.path.abspath(os.path.join(folder, "split.zip")), "v1.bin", "v2.txt", "v3.bin"],
        src)
    shutil.rmtree(src)
    return "split.zip", files


def deflate64(folder):
    src = os.path.join(folder, "d64_src")
    write_files(src, {"d64.bin": data(400000, 41), "small.txt": b"deflate64 small\n" * 10})
    run(["7z", "a", "-tzip", "-mm=Deflate64", os.path.abspath(os.path.join(folder, "d64.zip")), "d64.bin", "small.txt"],
        src)
    shutil.rmtree(src)
    return "d64.zip"


D64_FILES = {"d64.bin": data(400000, 41), "small.txt": b"deflate64 small\n" * 10}


def module_pair(folder):
    """A stand-in module with the ZIP appended: as is (positive prefix) and adjusted with zip -A."""
    src = os.path.join(folder, "mod_src")
    write_files(src, {"app/setup.ini": data(700, 51), "app/main.bin": data(90000, 52)})
    zpath = os.path.join(folder, "mod.zip")
    run(["zip", "-q", "-r", os.path.abspath(zpath), "app"], src)
    shutil.rmtree(src)
    stub = b"MZ" + data(30000, 53)
    raw = open(zpath, "rb").read()
    open(os.path.join(folder, "plain_module.exe"), "wb").write(stub + raw)
    open(os.path.join(folder, "adjusted_module.exe"), "wb").write(stub + raw)
    run(["zip", "-q", "-A", "adjusted_module.exe"], folder)
    os.remove(zpath)
    return "plain_module.exe", "adjusted_module.exe"


MODULE_FILES = {"app/setup.ini": data(700, 51), "app/main.bin": data(90000, 52)}


# --- AES-encrypted members -------------------------------------------------------------------

AES_PASSWORD = "Aes pass 1"


def _aes_files():
    import random
    rnd = random.Random(71)
    return {"big.txt": data(200000, 71), "tiny.txt": b"hi", "sub/rand.bin": bytes(rnd.getrandbits(8) for _ in range(30000))}


AES_FILES = _aes_files()


def aes_7z(folder, strength=256, password=AES_PASSWORD, name=None, files=None):
    """7z -mem=AES128/192/256 (7z writes AE-2: Deflate for the text, stored for the rest)."""
    src = os.path.join(folder, "aes_src")
    files = files or AES_FILES
    write_files(src, files)
    name = name or "aes%d.zip" % strength
    run(["7z", "a", "-tzip", "-p" + password, "-mem=AES%d" % strength, os.path.abspath(os.path.join(folder, name)),
         "."], src)
    shutil.rmtree(src)
    return name


def aes_tampered(folder):
    """The 256-bit archive with one byte of big.txt's encrypted data changed."""
    name = aes_7z(folder, 256, name="aes_tampered.zip")
    path = os.path.join(folder, name)
    raw = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        info = z.getinfo("big.txt")
    start = info.header_offset + 30 + len(info.filename) + len(info.extra)
    raw[start + 18 + info.compress_size // 2] ^= 0x20
    open(path, "wb").write(bytes(raw))
    return name


def _aes_key_stream(key, n):
    """The counter-mode key stream: AES-ECB (openssl) of the blocks 1, 2, ... as 8 little-endian bytes
    and 8 zero bytes."""
    blocks = b"".join(struct.pack("<Q", i) + bytes(8) for i in range(1, (n + 15) // 16 + 1))
    cipher = "aes-%d-ecb" % (len(key) * 8)
    out = subprocess.run(["openssl", "enc", "-" + cipher, "-nopad", "-K", key.hex()], input=blocks,
                         stdout=subprocess.PIPE, check=True).stdout
    return out[:n]


def aes_member_data(plain, password, strength, salt):
    import hashlib
    import hmac
    key_len = 8 + 8 * strength
    keys = hashlib.pbkdf2_hmac("sha1", password.encode(), salt, 1000, 2 * key_len + 2)
    stream = _aes_key_stream(keys[:key_len], len(plain))
    enc = bytes(a ^ b for a, b in zip(plain, stream))
    code = hmac.new(keys[key_len:2 * key_len], enc, hashlib.sha1).digest()[:10]
    return salt + keys[2 * key_len:] + enc + code


def aes_python(folder, password=AES_PASSWORD, scale=1):
    """Hand-written AES members: AE-1 Deflate (CRC kept), AE-2 stored and AE-2 Deflate (CRC 0)."""
    members = [("ae1_deflate.txt", data(50000 // scale, 81), 1, 8, 3), ("ae2_stored.bin", data(9000 // scale, 82), 2, 0, 1),
               ("ae2_deflate.txt", data(70000 // scale, 83), 2, 8, 2)]
    out, central = bytearray(), bytearray()
    t = dos_time(DOS_2001)
    for i, (mname, plain, version, method, strength) in enumerate(members):
        packed = plain
        if method == 8:
            c = zlib.compressobj(6, zlib.DEFLATED, -15)
            packed = c.compress(plain) + c.flush()
        salt = bytes((i * 31 + j * 7) & 0xFF for j in range(4 + 4 * strength))
        body = aes_member_data(packed, password, strength, salt)
        crc = zlib.crc32(plain) if version == 1 else 0
        extra = struct.pack("<HHH2sBH", 0x9901, 7, version, b"AE", strength, method)
        n = mname.encode()
        local = struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", 51, 1, 99, t & 0xFFFF, t >> 16, crc, len(body),
                            len(plain), len(n), len(extra))
        offset = len(out)
        out += local + n + extra + body
        central += struct.pack("<4sBBHHHHHIIIHHHHHII", b"PK\x01\x02", 51, 3, 51, 1, 99, t & 0xFFFF, t >> 16, crc,
                               len(body), len(plain), len(n), len(extra), 0, 0, 0, 0, offset) + n + extra
    cd = len(out)
    out += central + struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(members), len(members), len(central), cd, 0)
    open(os.path.join(folder, "aes_python.zip"), "wb").write(out)
    return "aes_python.zip", {m[0]: m[1] for m in members}


def big_stored(folder):
    """A 10 MB stored member followed by another: for the full-disk case."""
    with zipfile.ZipFile(os.path.join(folder, "big.zip"), "w") as z:
        z.writestr(zipfile.ZipInfo("big.bin", DOS_2001), data(10 * 1024 * 1024, 61), zipfile.ZIP_STORED)
        z.writestr(zipfile.ZipInfo("after.txt", DOS_2001), b"after\n", zipfile.ZIP_STORED)
    return "big.zip"


ALL = [basic, many, empty, unsafe_names, zip64, method6, method12, crc_mismatch, cut_central, two_end_records,
       straddle, encrypted, piped, split, deflate64, module_pair]

if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for maker in ALL:
        maker(out)
    piped(out, "secret")
    # Encrypted with the password the engine's fuzz target gives.
    aes_7z(out, 128, "pw", "aes_small.zip", {"a.txt": data(3000, 91), "b.bin": b"stored\n"})
    aes_python(out, "pw", 20)
