#!/usr/bin/env python3
"""Small hand-made hostile archives and what extracting each must give, for the engine tests
(tests/zip/test_hostile.cpp reads the table from cases.tsv) and sfxtool end to end on the host and
under Windows (e2e_sfxtool.py imports CASES).

    hostile.py OUTDIR    writes every archive and OUTDIR/cases.tsv (committed as tests/data/hostile)

A case: the archive, files that exist in the destination before the run (name -> (content,
read-only)), the answer to the replace question ("Y" or "N"), the exit code, the error lines of the
log in order ("{archive}" stands for the archive's path as the engine shows it), and the whole tree
of the destination afterwards (name -> content; names compared without regard to case where
`fold` is set). `tool_only` cases end the process (a fatal error) or need the command line.
"""
import os
import struct
import sys
import zlib

T = (21 << 25) | (2 << 21) | (3 << 16) | (4 << 11) | (5 << 5) | 3  # 2001-02-03 04:05:06


def member(name, data=b"", method=0, flags=0, crc=None, comp=None, size=None, raw=None, local_extra=b"",
           central_extra=b"", comment_length=0, offset=None, csize_field=None, size_field=None):
    if isinstance(name, str):
        name = name.encode("utf-8")
    return dict(name=name, data=data, method=method, flags=flags, crc=zlib.crc32(data) if crc is None else crc,
                raw=data if raw is None else raw, comp=comp, size=len(data) if size is None else size,
                local_extra=local_extra, central_extra=central_extra, comment_length=comment_length,
                offset=offset, csize_field=csize_field, size_field=size_field)


def build(members, extra_central=()):
    """Local headers and data in order, then the central directory (`extra_central`: further central
    headers that point at a member given by index) and the end record."""
    out = bytearray()
    offsets = []
    for m in members:
        offsets.append(len(out))
        csize = len(m["raw"]) if m["comp"] is None else m["comp"]
        local = struct.pack("<4sHHHIIIIHH", b"PK\x03\x04", 20, m["flags"], m["method"], T, m["crc"],
                            csize if m["csize_field"] is None else m["csize_field"],
                            m["size"] if m["size_field"] is None else m["size_field"], len(m["name"]),
                            len(m["local_extra"]))
        out += local + m["name"] + m["local_extra"] + m["raw"]
    central = bytearray()
    entries = [(m, offsets[i]) for i, m in enumerate(members)]
    entries += [(dict(members[i], name=n.encode()), offsets[i]) for i, n in extra_central]
    for m, off in entries:
        csize = len(m["raw"]) if m["comp"] is None else m["comp"]
        off = off if m["offset"] is None else m["offset"]
        central += struct.pack("<4sBBHHHIIIIHHHHHII", b"PK\x01\x02", 20, 3, 20, m["flags"], m["method"], T,
                               m["crc"], csize if m["csize_field"] is None else m["csize_field"],
                               m["size"] if m["size_field"] is None else m["size_field"], len(m["name"]),
                               len(m["central_extra"]), m["comment_length"], 0, 0, 0,
                               min(off, 0xFFFFFFFF)) + m["name"] + m["central_extra"]
    cd = len(out)
    out += central
    out += struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(entries), len(entries), len(central), cd, 0)
    return bytes(out)


def raw_deflate(data, final=True):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush(zlib.Z_FINISH if final else zlib.Z_SYNC_FLUSH)


def zip64_extra(*values):
    body = b"".join(struct.pack("<Q", v) for v in values)
    return struct.pack("<HH", 1, len(body)) + body


FFFD = "\ufffd"
CASES = []


def case(name, archive, exit, errors, tree, existing=None, answer="N", fold=False, tool_only=False):
    CASES.append(dict(name=name, archive=archive, exit=exit, errors=errors, tree=tree, existing=existing or {},
                      answer=answer, fold=fold, tool_only=tool_only))


# 1. A replacement that fails its check keeps the existing file, read-only mark and all.
case("replace_crc", build([member("keep.txt", b"new data", crc=0x1234567)]), 3, ["CRC failed in keep.txt"],
     {"keep.txt": b"mine"}, existing={"keep.txt": (b"mine", True)}, answer="Y")

# 2. Damage that is said: a comment running past the end of the archive, a seek far beyond the
# file, a Deflate member without data, a Deflate stream that stops after a full window.
_three = [member("one.txt", b"1\n", comment_length=0xFFFF), member("two.txt", b"2\n"), member("three.txt", b"3\n")]
case("comment_past_end", build(_three), 1, ["Unexpected end of the archive {archive}"], {"one.txt": b"1\n"})
case("seek_far", build([member("far.txt", b"far", offset=0xFFFFFFFF,
                               central_extra=zip64_extra(0x7FFFFFFFFFFFF000))]), 2,
     ["Seek error in the file {archive}"], {}, tool_only=True)
case("deflate_no_data", build([member("empty.bin", b"", method=8, raw=b"")]), 3,
     ["The data of empty.bin are corrupt"], {})
_window = bytes((i * 7 + i // 251) & 0xFF for i in range(65536))
case("deflate_cut_after_window", build([member("cut.bin", _window, method=8, raw=raw_deflate(_window, final=False))]),
     3, ["The data of cut.bin are corrupt"], {})

# 3. Bad UTF-8 is replaced, so two names stay two files.
case("bad_utf8", build([member(b"bad\xffone.txt", b"1", flags=0x800), member(b"bad\x80two.txt", b"2", flags=0x800)]),
     0, [], {"bad" + FFFD + "one.txt": b"1", "bad" + FFFD + "two.txt": b"2"})

# 4. "." names the destination: nothing asked, nothing done.
case("dot_members", build([member("."), member("./"), member("a.txt", b"a")]), 0, [], {"a.txt": b"a"})

# 5. Sizes that lie: more data than declared, a Zip64 size with its top bit set, members that share
# their data.
_zeros = bytes(1 << 20)
case("overrun", build([member("big.bin", _zeros[:10], method=8, raw=raw_deflate(_zeros), size=10)]), 3,
     ["The data of big.bin are corrupt"], {})
case("zip64_top_bit", build([member("huge.bin", b"hello", size_field=0xFFFFFFFF,
                                    local_extra=zip64_extra(0x8000000000000005),
                                    central_extra=zip64_extra(0x8000000000000005))]), 0, [], {"huge.bin": b"hello"})
case("shared_data", build([member("m00", b"x" * 100)], [(0, "m%02d" % i) for i in range(1, 50)]), 3,
     ['The file "m%02d" header is corrupt' % i for i in range(1, 50)], {"m00": b"x" * 100})

# 6. Devices and control characters.
case("devices_and_controls", build([member("CONIN$", b"c"), member("dir/COM\u00b9.txt", b"p", flags=0x800),
                                    member("evil\nExtracting fake.txt", b"e"), member("ok.txt", b"ok")]), 9,
     ["Cannot create CONIN$", "Cannot create dir\\COM\u00b9.txt", "Cannot create evil?Extracting fake.txt"],
     {"ok.txt": b"ok"})

# 8. What Windows does with names: case-only duplicates are one file, trailing dots and spaces go,
# characters it refuses are refused.
case("case_duplicates", build([member("Readme.txt", b"one"), member("README.TXT", b"two")]), 0, [],
     {"readme.txt": b"two"}, answer="Y", fold=True)
case("windows_names", build([member("trail. ", b"t"), member("dots...", b"d"), member("a<b.txt", b"x"),
                             member('q"uote', b"x"), member("p|ipe", b"x"), member("ok", b"ok")]), 9,
     ["Cannot create a<b.txt", 'Cannot create q"uote', "Cannot create p|ipe"],
     {"trail": b"t", "dots": b"d", "ok": b"ok"})


def tsv_field(items):
    return ",".join(items)


def write(out):
    os.makedirs(out, exist_ok=True)
    rows = ["# name\tarchive\tanswer\texit\tflags\texisting\ttree\terrors (names and texts as UTF-8 hex)"]
    for c in CASES:
        archive = c["name"] + ".zip"
        open(os.path.join(out, archive), "wb").write(c["archive"])
        hx = lambda b: (b.encode("utf-8") if isinstance(b, str) else b).hex()  # noqa: E731
        existing = tsv_field("%s:%s:%d" % (hx(n), hx(v[0]), v[1]) for n, v in c["existing"].items())
        tree = tsv_field("%s:%s" % (hx(n), hx(v)) for n, v in c["tree"].items())
        errors = tsv_field(hx(e) for e in c["errors"])
        flags = ("fold" if c["fold"] else "") + (" tool_only" if c["tool_only"] else "")
        rows.append("\t".join([c["name"], archive, c["answer"], str(c["exit"]), flags.strip() or "-", existing or "-",
                               tree or "-", errors or "-"]))
    open(os.path.join(out, "cases.tsv"), "w").write("\n".join(rows) + "\n")


if __name__ == "__main__":
    write(sys.argv[1])
