#!/usr/bin/env python3
"""Checks the module against tools/module-budget.txt: every DLL it imports (plain and delay-loaded)
is named there, and the file is no larger than its max-bytes.

Usage: check-module.py <sfx.exe> [budget file]. Prints what it found; exits 1 on a breach.
"""
import os
import struct
import sys


def read_budget(path):
    limit, allowed = None, set()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            if len(line) == 2 and line[0] == "max-bytes":
                limit = int(line[1])
            elif len(line) == 2 and line[0] == "import":
                allowed.add(line[1].upper())
            else:
                raise SystemExit(f"{path}:{number}: neither 'max-bytes N' nor 'import NAME.dll'")
    if limit is None:
        raise SystemExit(f"{path}: no max-bytes line")
    return limit, allowed


def imported_dlls(data):
    """Names of the DLLs of the import and delay-import directories of a PE32 or PE32+ image."""
    if data[:2] != b"MZ":
        raise ValueError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    count = struct.unpack_from("<I", data, directories - 4)[0]
    table = optional + optional_size
    spans = []
    for i in range(sections):
        vsize, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((rva, max(vsize, raw_size), raw_offset))

    def offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} in no section")

    def name_at(rva):
        at = offset(rva)
        return data[at:data.index(b"\0", at)].decode("ascii")

    names = []
    # (directory index, descriptor size, offset of the name RVA in a descriptor)
    for index, size, name_field in ((1, 20, 12), (13, 32, 4)):
        if index >= count:
            continue
        rva, length = struct.unpack_from("<II", data, directories + 8 * index)
        if not rva or not length:
            continue
        at = offset(rva)
        while True:
            descriptor = data[at:at + size]
            if len(descriptor) < size or descriptor == bytes(size):
                break
            names.append(name_at(struct.unpack_from("<I", descriptor, name_field)[0]))
            at += size
    return names


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    module = sys.argv[1]
    budget = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "module-budget.txt")
    limit, allowed = read_budget(budget)
    with open(module, "rb") as f:
        data = f.read()
    failed = False
    dlls = imported_dlls(data)
    if not dlls:
        print("no imports found: not the module?")
        failed = True
    for dll in dlls:
        ok = dll.upper() in allowed
        failed |= not ok
        print(f"import {dll}: {'allowed' if ok else 'NOT in ' + os.path.basename(budget)}")
    print(f"size {len(data)} bytes of {limit}")
    if len(data) > limit:
        print(f"the module is {len(data) - limit} bytes over its budget")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
