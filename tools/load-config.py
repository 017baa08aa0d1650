#!/usr/bin/env python3
"""The module's load configuration (data directory 10) and its DependentLoadFlags.

  load-config.py set <sfx.exe> <linker map>   after the link: points data directory 10 at the record
                                              `_load_config_used` (found in the map, as the module is
                                              stripped) and writes the image checksum again
  load-config.py check <sfx.exe>              exits 1 unless data directory 10 holds a record whose
                                              DependentLoadFlags are 0x800 and the checksum is right

The record is IMAGE_LOAD_CONFIG_DIRECTORY32: a 32-bit size first, the 16-bit DependentLoadFlags at
byte 54. Windows reads the flags only when both the record's size and the directory's cover them.
"""
import re
import struct
import sys

FLAGS_AT = 54
SYSTEM32_ONLY = 0x800  # LOAD_LIBRARY_SEARCH_SYSTEM32


class Image:
    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            raise ValueError("not a PE32 image")
        self.image_base = struct.unpack_from("<I", data, optional + 28)[0]
        self.checksum_at = optional + 64
        self.directories = optional + 96
        if struct.unpack_from("<I", data, self.directories - 4)[0] <= 10:
            raise ValueError("fewer than 11 data directories")
        table = optional + optional_size
        self.spans = []
        for i in range(sections):
            vsize, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.spans.append((rva, min(vsize, raw_size) if vsize else raw_size, raw_offset))

    def offset(self, rva, length):
        for start, size, raw in self.spans:
            if start <= rva and rva + length <= start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x}+{length} lies in no section's file data")

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)


def checksum(data, checksum_at):
    """The image checksum: the 16-bit words of the file (its checksum field as 0) added with the
    carries folded back in, plus the file's length."""
    zeroed = bytearray(data)
    zeroed[checksum_at:checksum_at + 4] = bytes(4)
    if len(zeroed) & 1:
        zeroed.append(0)
    total = 0
    for (word,) in struct.iter_unpack("<H", zeroed):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def record_at(image, rva):
    at = image.offset(rva, FLAGS_AT + 2)
    size = struct.unpack_from("<I", image.data, at)[0]
    image.offset(rva, size)
    flags = struct.unpack_from("<H", image.data, at + FLAGS_AT)[0]
    return size, flags


def set_directory(exe, map_path):
    with open(map_path, encoding="utf-8", errors="replace") as f:
        found = re.findall(r"^\s+0x([0-9a-fA-F]+)\s+_?_load_config_used\s*$", f.read(), re.M)
    if len(found) != 1:
        raise SystemExit(f"{map_path}: _load_config_used found {len(found)} times, not once")
    with open(exe, "rb") as f:
        data = bytearray(f.read())
    image = Image(bytes(data))
    rva = int(found[0], 16) - image.image_base
    size, flags = record_at(image, rva)
    if size < FLAGS_AT + 2 or flags != SYSTEM32_ONLY:
        raise SystemExit(f"{exe}: the record at RVA {rva:#x} has size {size} and flags {flags:#x}")
    struct.pack_into("<II", data, image.directories + 8 * 10, rva, size)
    struct.pack_into("<I", data, image.checksum_at, checksum(bytes(data), image.checksum_at))
    with open(exe, "wb") as f:
        f.write(data)
    return 0


def check(exe):
    with open(exe, "rb") as f:
        data = f.read()
    image = Image(data)
    rva, length = image.directory(10)
    failed = False
    if not rva:
        print("data directory 10 is empty: the loader sees no load configuration")
        return 1
    size, flags = record_at(image, rva)
    print(f"load configuration at RVA {rva:#x}: directory size {length}, record size {size}, "
          f"DependentLoadFlags {flags:#x}")
    if length < FLAGS_AT + 2 or size < FLAGS_AT + 2 or length != size:
        print("the sizes do not cover DependentLoadFlags or disagree")
        failed = True
    if flags != SYSTEM32_ONLY:
        print(f"DependentLoadFlags should be {SYSTEM32_ONLY:#x}")
        failed = True
    stored = struct.unpack_from("<I", data, image.checksum_at)[0]
    if stored != checksum(data, image.checksum_at):
        print(f"image checksum {stored:#x} is wrong")
        failed = True
    return 1 if failed else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "set":
        return set_directory(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        return check(sys.argv[2])
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
