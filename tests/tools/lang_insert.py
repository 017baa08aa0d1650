#!/usr/bin/env python3
"""sfxtool lang-insert: the block lands right after the bare module, where the loader finds it; a
module with data appended and a translation that is not text are refused with a message.
Usage: lang_insert.py WORKDIR SFXTOOL MODULE TRANSLATION"""
import os
import shutil
import subprocess
import sys


def run(tool, *args):
    return subprocess.run([tool] + list(args), capture_output=True)


def main():
    work, tool, module, translation = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    bare = open(module, "rb").read()
    out = os.path.join(work, "sfx-de.exe")
    r = run(tool, "lang-insert", module, translation, "-o", out)
    assert r.returncode == 0, r.stderr
    got = open(out, "rb").read()
    assert got[:len(bare)] == bare, "the module's bytes changed"
    assert got[len(bare):].startswith(b"***messages**"), "no marker right after the module"
    assert got.endswith(b"\0") and "Entpacke %s" in got[len(bare):].decode("cp1252"), "block content"

    appended = os.path.join(work, "with-archive.exe")
    open(appended, "wb").write(bare + b"PK\5\6" + bytes(18))
    r = run(tool, "lang-insert", appended, translation, "-o", os.path.join(work, "x.exe"))
    assert r.returncode == 1 and b"appended" in r.stderr, r.stderr
    again = run(tool, "lang-insert", out, translation, "-o", os.path.join(work, "y.exe"))
    assert again.returncode == 1, "a module with a block took a second one"
    binary = os.path.join(work, "binary.txt")
    open(binary, "wb").write(b"c2f7663d=\"a\0b\"\n")
    r = run(tool, "lang-insert", module, binary, "-o", os.path.join(work, "z.exe"))
    assert r.returncode == 1 and b"NUL" in r.stderr, r.stderr
    print("ok")


main()
