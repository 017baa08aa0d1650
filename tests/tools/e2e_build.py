#!/usr/bin/env python3
"""End-to-end checks of `sfxtool build`, `t`, `l` and `script` on folders and archives made at test time.

    e2e_build.py WORKDIR [--wine] [--module SFX.EXE] -- TOOL...

TOOL is the command that runs sfxtool (for Windows: tools/wine-run.sh build/win32/sfxtool.exe).
Without --module the cases build with a stand-in module (random bytes after "MZ"), which is all
`sfxtool x` needs; with it, the module round trip also runs the real module silently.
"""
import argparse
import io
import os
import pty
import random
import select
import shutil
import stat
import subprocess
import sys
import time
import traceback
import zipfile

args = None
failures = []
CASES = []


def case(fn):
    CASES.append(fn)
    return fn


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def run(cwd, argv, stderr=None, env=None):
    p = subprocess.run(args.tool + argv, cwd=cwd, stdout=subprocess.PIPE,
                       stderr=stderr if stderr is not None else subprocess.PIPE, timeout=600,
                       env=dict(os.environ, **env) if env else None)
    err = p.stderr.decode("utf-8", "replace") if p.stderr is not None else ""
    check("\r" not in err.replace("\r\n", "\n"), "progress line written to a pipe: %r" % err[:200])
    lines = [l.rstrip("\r") for l in err.split("\n") if l.strip()]
    return p.returncode, p.stdout, lines


def new_case(name):
    c = os.path.join(args.work, name)
    if os.path.exists(c):
        for base, dirs, files in os.walk(c):
            for n in dirs + files:
                os.chmod(os.path.join(base, n), 0o755)
        shutil.rmtree(c)
    os.makedirs(c)
    return c


def stand_in_module(c, size=30000):
    rnd = random.Random(size)
    path = os.path.join(c, "module.exe")
    with open(path, "wb") as f:
        f.write(b"MZ" + bytes(rnd.getrandbits(8) for _ in range(size - 2)))
    return "module.exe"


def module_args(c):
    return ["--module", stand_in_module(c)]


def set_time(path, when):
    t = time.mktime(when + (0, 0, -1))
    os.utime(path, (t, t), follow_symlinks=False)


def set_hidden(path):
    # Wine keeps DOS attributes in this extended attribute, as a hexadecimal number.
    os.setxattr(path, "user.DOSATTRIB", b"0x22")


def is_hidden(path):
    try:
        return int(os.getxattr(path, "user.DOSATTRIB").split(b"\0")[0], 16) & 2 != 0
    except OSError:
        return False


NAMES_UTF8 = "Grüße 日本"


def make_tree(c):
    """Nested and empty folders, UTF-8 names, a read-only file, old times, and a hidden file under Wine."""
    root = os.path.join(c, "src")
    rnd = random.Random(7)
    files = {
        "readme.txt": b"Read me first.\r\n" * 40,
        "bin/app.dat": bytes(rnd.getrandbits(8) for _ in range(70000)),  # stored: does not compress
        "bin/lib/deep/table.txt": b"".join(b"%06d row\n" % i for i in range(9000)),
        "bin/empty.txt": b"",
        NAMES_UTF8 + "/Ω.txt": "Ω und ß\n".encode("utf-8"),
        "old.txt": b"from 1985\n",
        "readonly.txt": b"do not change\n",
        "hidden.txt": b"hidden\n",
    }
    for name, data in files.items():
        p = os.path.join(root, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
    for empty in ("empty", "bin/lib/none", NAMES_UTF8 + "/leer"):
        os.makedirs(os.path.join(root, empty))
    set_time(os.path.join(root, "old.txt"), (1985, 6, 15, 12, 34, 56))
    set_time(os.path.join(root, "readonly.txt"), (2001, 2, 3, 4, 5, 6))
    set_time(os.path.join(root, "empty"), (1999, 12, 31, 23, 59, 58))
    if args.wine:
        set_hidden(os.path.join(root, "hidden.txt"))
    os.chmod(os.path.join(root, "readonly.txt"), 0o444)
    return root, files


def tree_of(root):
    """{relative name: bytes or None for a folder}, with times of files and empty folders."""
    found = {}
    for base, dirs, files in os.walk(root):
        for d in dirs:
            p = os.path.join(base, d)
            found[os.path.relpath(p, root) + "/"] = (None, os.stat(p).st_mtime if not os.listdir(p) else None)
        for f in files:
            p = os.path.join(base, f)
            found[os.path.relpath(p, root)] = (open(p, "rb").read(), os.stat(p).st_mtime)
    return found


def expect_same_tree(src, out):
    a, b = tree_of(src), tree_of(out)
    check(sorted(a) == sorted(b), "names differ: %s / %s" % (sorted(set(a) - set(b)), sorted(set(b) - set(a))))
    for name in a:
        check(a[name][0] == b[name][0], "content of %s differs" % name)
        if a[name][1] is not None:
            # MS-DOS times count in steps of two seconds: odd seconds and fractions round down.
            check(0 <= a[name][1] - b[name][1] < 2, "time of %s: %s, want %s" % (name, b[name][1], a[name][1]))
    ro = os.path.join(out, "readonly.txt")
    check(not (os.stat(ro).st_mode & stat.S_IWUSR), "readonly.txt lost its read-only attribute")
    check(os.stat(os.path.join(out, "readme.txt")).st_mode & stat.S_IWUSR, "readme.txt became read-only")
    if args.wine:
        check(is_hidden(os.path.join(out, "hidden.txt")), "hidden.txt lost its hidden attribute")
        check(not is_hidden(os.path.join(out, "readme.txt")), "readme.txt became hidden")


def end_record(path):
    data = open(path, "rb").read()
    at = data.rfind(b"PK\x05\x06")
    cd_size = int.from_bytes(data[at + 12:at + 16], "little")
    cd_offset = int.from_bytes(data[at + 16:at + 20], "little")
    return data, at, cd_offset, cd_size


def offsets_from_first_byte(path):
    data, at, cd_offset, cd_size = end_record(path)
    return cd_offset + cd_size == at and data[cd_offset:cd_offset + 4] == b"PK\x01\x02"


def accepted_by_other_tools(c, exe):
    for argv in (["unzip", "-tqq", exe], ["7z", "t", exe]):
        p = subprocess.run(argv, cwd=c, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(p.returncode == 0, "%s refuses the installer: %s" % (argv[0], p.stdout.decode("latin-1")[-400:]))


SCRIPT = b"Title=Round trip\r\nPath=%ProgramFiles%\\Round\r\nText\r\n{\r\n<b>Hello</b>\r\n}\r\nSilent=1\r\n"


@case
def folder_round_trip():
    c = new_case("folder")
    src, files = make_tree(c)
    open(os.path.join(c, "setup.txt"), "wb").write(SCRIPT)
    rc, out, lines = run(c, ["build", "-o", "setup.exe", "--script", "setup.txt"] + module_args(c) + ["src"])
    check(rc == 0 and lines == [], "build: rc %d %s" % (rc, lines))
    exe = os.path.join(c, "setup.exe")
    check(open(exe, "rb").read(30000) == open(os.path.join(c, "module.exe"), "rb").read(), "module first")
    check(offsets_from_first_byte(exe), "offsets count from the installer's first byte")
    accepted_by_other_tools(c, "setup.exe")
    with zipfile.ZipFile(exe) as z:
        infos = {i.filename: i for i in z.infolist()}
        check(z.comment == SCRIPT, "comment")
    check(set(infos) >= {"empty/", "bin/lib/none/", NAMES_UTF8 + "/leer/"}, "folder entries: %s" % sorted(infos))
    check(infos[NAMES_UTF8 + "/Ω.txt"].flag_bits & 0x800 and not infos["readme.txt"].flag_bits & 0x800, "UTF-8 flag")
    check(infos["bin/app.dat"].compress_type == 0 and infos["bin/lib/deep/table.txt"].compress_type == 8, "methods")
    check(infos["old.txt"].date_time == (1985, 6, 15, 12, 34, 56), "MS-DOS time %s" % (infos["old.txt"].date_time,))
    check(infos["readonly.txt"].external_attr & 0xFF == 0x21 and infos["empty/"].external_attr & 0x10, "attributes")
    # sfxtool x extracts it back equal to the source.
    rc, out, lines = run(c, ["x", "setup.exe", "out"])
    check(rc == 0 and [l for l in lines if not l.startswith("Extracting ")] == [], "x: rc %d %s" % (rc, lines))
    expect_same_tree(src, os.path.join(c, "out"))
    # t, l, script.
    scratch = os.path.join(c, "tmp")
    os.makedirs(scratch)
    rc, out, lines = run(c, ["t", "setup.exe"], env={"TMPDIR": scratch})
    check(rc == 0 and lines == [] and b"%d members tested, no errors" % len(infos) in out, "t: rc %d %s %s" % (rc, lines, out))
    check(not os.path.exists(os.path.join(c, "readme.txt")), "t wrote beside the installer")
    if not args.wine:  # the Windows tool takes the prefix's temporary folder
        check(os.listdir(scratch) == [], "t left its temporary folder: %s" % os.listdir(scratch))
    rc, out, lines = run(c, ["l", "setup.exe"])
    listing = out.decode("utf-8").splitlines()
    check(rc == 0 and len(listing) == len(infos) + 2, "l: rc %d %s" % (rc, listing))
    row = [l for l in listing if l.endswith(" readonly.txt")]
    check(row and row[0].split()[:6] == ["14", "14", "Stored", "2001-02-03", "04:05:06", ".R..A"], "l row %s" % row)
    check(any(" Deflate " in l and l.endswith(" bin/lib/deep/table.txt") for l in listing), "l method")
    rc, out, lines = run(c, ["script", "setup.exe"])
    check(rc == 0 and out == SCRIPT and lines == [], "script: rc %d %r %s" % (rc, out, lines))


@case
def archive_taken_over():
    """An archive's members go in unchanged (data descriptors too); its own comment is the script."""
    c = new_case("archive")
    buf = io.BytesIO()

    class Unseekable(io.RawIOBase):  # makes zipfile write data descriptors
        def writable(self):
            return True

        def write(self, b):
            return buf.write(b)

    files = {"a.txt": b"alpha\n" * 100, "dir/b.bin": bytes(range(256)) * 20, "dir/c.txt": b""}
    with zipfile.ZipFile(Unseekable(), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            z.writestr(name, data)
        z.comment = b"Title=From the archive\r\n"
    zip_path = os.path.join(c, "in.zip")
    open(zip_path, "wb").write(b"junk in front" + buf.getvalue())
    rc, out, lines = run(c, ["build", "-o", "setup.exe"] + module_args(c) + ["in.zip"])
    check(rc == 0 and lines == [], "build: rc %d %s" % (rc, lines))
    exe = os.path.join(c, "setup.exe")
    check(offsets_from_first_byte(exe), "offsets moved to the installer's first byte")
    check(buf.getvalue()[:buf.getvalue().find(b"PK\x01\x02")] in open(exe, "rb").read(), "members copied unchanged")
    accepted_by_other_tools(c, "setup.exe")
    rc, out, lines = run(c, ["script", "setup.exe"])
    check(out == b"Title=From the archive\r\n", "archive comment kept: %r" % out)
    rc, out, lines = run(c, ["x", "setup.exe", "out"])
    check(rc == 0, "x: rc %d %s" % (rc, lines))
    for name, data in files.items():
        check(open(os.path.join(c, "out", name), "rb").read() == data, name)
    # A script replaces the comment; an installer can be rebuilt from an installer.
    open(os.path.join(c, "s.txt"), "wb").write(b"Title=New\r\n")
    rc, out, lines = run(c, ["build", "-o", "again.exe", "--script", "s.txt"] + module_args(c) + ["setup.exe"])
    check(rc == 0, "rebuild: rc %d %s" % (rc, lines))
    rc, out, lines = run(c, ["script", "again.exe"])
    check(out == b"Title=New\r\n", "new script: %r" % out)
    rc, out, lines = run(c, ["t", "again.exe"])
    check(rc == 0, "t: rc %d %s" % (rc, lines))


@case
def script_size_limit():
    c = new_case("limit")
    os.makedirs(os.path.join(c, "src"))
    open(os.path.join(c, "src", "f.txt"), "wb").write(b"f")
    module = module_args(c)
    line = b"Text=" + b"x" * 90 + b"\r\n"
    longest = (line * 400)[:32745 - 2] + b"\r\n"
    check(len(longest) == 32745, "fixture")
    for name, script, good in (("fits.txt", longest, True), ("long.txt", longest + b"x", False)):
        open(os.path.join(c, name), "wb").write(script)
        open(os.path.join(c, "setup.exe"), "wb").write(b"old installer")
        rc, out, lines = run(c, ["build", "-o", "setup.exe", "--script", name] + module + ["src"])
        if good:
            check(rc == 0, "%s: rc %d %s" % (name, rc, lines))
            rc, out, lines = run(c, ["script", "setup.exe"])
            check(rc == 0 and out == script, "read back: %d bytes of %d" % (len(out), len(script)))
        else:
            check(rc == 1 and any("32746 bytes" in l and "at most 32745 bytes of script" in l for l in lines),
                  "%s: rc %d %s" % (name, rc, lines))
            check(open(os.path.join(c, "setup.exe"), "rb").read() == b"old installer", "existing installer kept")
            check(not [f for f in os.listdir(c) if f.endswith(".partial")], "partial file left")


WARNINGS = [
    # (script, [(line, words in the message)])
    (b"Title=A\r\nTitel=B\r\n;a comment\r\n\r\nPath = C:\\x\r\n", [(2, 'unknown keyword "Titel"'),
                                                                  (5, 'unknown keyword "Path "')]),
    (b"\xef\xbb\xbfTitle=A\r\n", [(1, "byte-order mark")]),
    (b"Title=A\r\nText\r\n{\r\nno end\r\n", [(2, 'Text block has no closing "}"')]),
    (b"License=Terms\r\n{\r\nterms\r\n", [(1, 'License block has no closing "}"')]),
    (b"Title=" + b"y" * 5000 + b"\r\nSilent=1\r\n", [(1, "longer than 4095 characters")]),
    (b"Shortcut=D,app.exe,,Desc,Name,icon.ico,extra\r\nShortcut=D\r\nShortcut=D,,x\r\nShortcut=D,\"a,b\",,,N\r\n",
     [(1, "Shortcut has 7 fields"), (2, "Shortcut has 1 fields"), (3, "no target")]),
    (b"Text\r\n{\r\nSilent=1 is set here\r\n}\r\nSilent=2\r\n", [(3, "also run as the command Silent")]),
    (b"Title=A\r\nText\r\n{\r\nfine\r\n}\r\nSetup=app.exe\r\nSavePath\r\nUpdate=U\r\n", []),
]


@case
def script_warnings():
    c = new_case("warnings")
    os.makedirs(os.path.join(c, "src"))
    open(os.path.join(c, "src", "f.txt"), "wb").write(b"f")
    module = module_args(c)
    for i, (script, expected) in enumerate(WARNINGS):
        open(os.path.join(c, "s.txt"), "wb").write(script)
        rc, out, lines = run(c, ["build", "-o", "setup.exe", "--script", "s.txt"] + module + ["src"])
        got = [l for l in lines if l.startswith("s.txt:")]
        check(rc == 0 and len(got) == len(expected), "case %d: rc %d %s" % (i, rc, lines))
        for (line, words), text in zip(expected, got):
            check(text.startswith("s.txt:%d: warning: " % line) and words in text, "case %d: %s, want %d %s" %
                  (i, text, line, words))
        if expected:
            os.remove(os.path.join(c, "setup.exe"))
            rc, out, lines = run(c, ["build", "-o", "setup.exe", "--strict", "--script", "s.txt"] + module + ["src"])
            check(rc == 1 and lines[0].startswith("s.txt:%d: error: " % expected[0][0]), "strict %d: %s" % (i, lines))
            check(not os.path.exists(os.path.join(c, "setup.exe")), "strict %d wrote the installer" % i)
            rc, out, lines = run(c, ["build", "-o", "setup.exe", "--script", "s.txt"] + module + ["src"])
            rc, out, lines = run(c, ["script", "setup.exe"])
            check(len([l for l in lines if l.startswith("setup.exe:")]) == len(expected), "script: %s" % lines)


@case
def damaged_installer():
    c = new_case("damaged")
    os.makedirs(os.path.join(c, "src"))
    data = bytes(random.Random(3).getrandbits(8) for _ in range(100000))
    open(os.path.join(c, "src", "data.bin"), "wb").write(data)
    open(os.path.join(c, "src", "ok.txt"), "wb").write(b"fine\n")
    rc, out, lines = run(c, ["build", "-o", "setup.exe", "--level", "0"] + module_args(c) + ["src"])
    check(rc == 0, "build: rc %d %s" % (rc, lines))
    exe = os.path.join(c, "setup.exe")
    blob = bytearray(open(exe, "rb").read())
    at = blob.find(data[:64]) + 50000
    blob[at] ^= 0x40
    open(exe, "wb").write(blob)
    rc, out, lines = run(c, ["t", "setup.exe"])
    check(rc == 3 and "CRC failed in data.bin" in lines, "t: rc %d %s" % (rc, lines))
    check(set(os.listdir(c)) == {"src", "setup.exe", "module.exe"}, "t left files: %s" % os.listdir(c))


@case
def translation_block():
    c = new_case("lang")
    os.makedirs(os.path.join(c, "src"))
    open(os.path.join(c, "src", "f.txt"), "wb").write(b"f")
    lang = b'c2f7663d="Entpacke %s"\r\nnot a line\r\n077e53df="Installieren"\r\nC2F7663D="upper"\r\n'
    open(os.path.join(c, "de.txt"), "wb").write(lang)
    module = module_args(c)
    rc, out, lines = run(c, ["build", "-o", "setup.exe", "--lang", "de.txt"] + module + ["src"])
    check(rc == 0 and len(lines) == 2 and lines[0].startswith("de.txt:2: warning: not a translation line")
          and lines[1].startswith("de.txt:4: warning:"), "build: rc %d %s" % (rc, lines))
    blob = open(os.path.join(c, "setup.exe"), "rb").read()
    block = b"***messages***\r\n" + lang + b"\0"
    check(blob[30000:30000 + len(block)] == block, "block right after the module")
    check(blob[30000 + len(block):30004 + len(block)] == b"PK\x03\x04", "archive right after the block")
    rc, out, lines = run(c, ["x", "setup.exe", "out"])
    check(rc == 0 and open(os.path.join(c, "out", "f.txt"), "rb").read() == b"f", "x: rc %d %s" % (rc, lines))
    big = ["--module", stand_in_module(c, 600000)]
    rc, out, lines = run(c, ["build", "-o", "big.exe", "--lang", "de.txt"] + big + ["src"])
    check(rc == 1 and any("523,264" in l for l in lines) and not os.path.exists(os.path.join(c, "big.exe")),
          "module too large: rc %d %s" % (rc, lines))
    rc, out, lines = run(c, ["build", "-o", "big.exe"] + big + ["src"])
    check(rc == 0, "the same module without a translation: rc %d %s" % (rc, lines))


@case
def progress_on_terminal():
    if args.wine:
        return  # Wine's console is not the test's terminal
    c = new_case("progress")
    src, files = make_tree(c)
    master, slave = pty.openpty()
    p = subprocess.Popen(args.tool + ["build", "-o", "setup.exe"] + module_args(c) + ["src"], cwd=c,
                         stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    seen = b""
    while True:
        r, _, _ = select.select([master], [], [], 30)
        if not r:
            break
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    p.wait(timeout=60)
    os.close(master)
    check(p.returncode == 0, "rc %d" % p.returncode)
    check(b"\rBuilding: " in seen and b"of %d members" % (len(tree_of(src))) in seen, "progress line: %r" % seen[:300])
    check(seen.endswith(b"\r"), "line cleared at the end: %r" % seen[-80:])


@case
def zip64_member_count():
    """More than 65,535 members need the Zip64 end record; the engine, zipfile, unzip and 7z read it."""
    if args.wine:
        return  # 65,536 files cost minutes under Wine; the writer is the same code
    c = new_case("zip64")
    for i in range(65536):
        d = os.path.join(c, "src", "d%03d" % (i // 1000))
        if i % 1000 == 0:
            os.makedirs(d)
        open(os.path.join(d, "f%05d" % i), "wb").close()
    rc, out, lines = run(c, ["build", "-o", "setup.exe"] + module_args(c) + ["src"])
    check(rc == 0, "build: rc %d %s" % (rc, lines))
    members = 65536 + 66
    data, at, cd_offset, cd_size = end_record(os.path.join(c, "setup.exe"))
    check(data[at + 10:at + 12] == b"\xff\xff" and data.rfind(b"PK\x06\x06") > 0, "Zip64 end record")
    with zipfile.ZipFile(os.path.join(c, "setup.exe")) as z:
        check(len(z.infolist()) == members, "zipfile counts %d" % len(z.infolist()))
    accepted_by_other_tools(c, "setup.exe")
    rc, out, lines = run(c, ["t", "setup.exe"])
    check(rc == 0 and b"%d members tested" % members in out, "t: rc %d %s %s" % (rc, lines, out))


@case
def signed_installer():
    """Signing appends a certificate table: script, members and a rebuild still read as before; a
    signed module is refused as the base of an installer."""
    if not args.module:
        return
    c = new_case("signed")
    os.makedirs(os.path.join(c, "src"))
    open(os.path.join(c, "src", "f.txt"), "wb").write(b"signed payload\n" * 50)
    open(os.path.join(c, "s.txt"), "wb").write(SCRIPT)
    shutil.copy(args.module, os.path.join(c, "sfx.exe"))
    rc, out, lines = run(c, ["build", "-o", "setup.exe", "--script", "s.txt", "--module", "sfx.exe", "src"])
    check(rc == 0, "build: rc %d %s" % (rc, lines))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out",
                    "cert.pem", "-days", "2", "-subj", "/CN=Velkar test"], cwd=c, check=True, capture_output=True)
    for unsigned, signed in (("setup.exe", "signed.exe"), ("sfx.exe", "sfx-signed.exe")):
        subprocess.run(["osslsigncode", "sign", "-certs", "cert.pem", "-key", "key.pem", "-n", "Velkar test",
                        "-in", unsigned, "-out", signed], cwd=c, check=True, capture_output=True)
    check(os.path.getsize(os.path.join(c, "signed.exe")) > os.path.getsize(os.path.join(c, "setup.exe")), "signed")
    rc, out, lines = run(c, ["script", "signed.exe"])
    check(rc == 0 and out == SCRIPT and lines == [], "script of the signed installer: rc %d %r" % (rc, out))
    rc, out, lines = run(c, ["t", "signed.exe"])
    check(rc == 0 and b"1 members tested" in out, "t: rc %d %s" % (rc, lines))
    rc, out, lines = run(c, ["build", "-o", "again.exe", "--module", "sfx.exe", "signed.exe"])
    check(rc == 0, "rebuilt from the signed installer: rc %d %s" % (rc, lines))
    rc, out, lines = run(c, ["x", "again.exe", "out"])
    check(rc == 0 and open(os.path.join(c, "out", "f.txt"), "rb").read() == b"signed payload\n" * 50, "x")
    rc, out, lines = run(c, ["build", "-o", "bad.exe", "--module", "sfx-signed.exe", "src"])
    check(rc == 1 and any("is signed" in l for l in lines) and not os.path.exists(os.path.join(c, "bad.exe")),
          "signed module: rc %d %s" % (rc, lines))


@case
def module_round_trip():
    """Built with the module beside the tool, then extracted by the module itself, silently."""
    if not (args.module and args.wine):
        return
    c = new_case("module")
    src, files = make_tree(c)
    open(os.path.join(c, "setup.txt"), "wb").write(b"Title=Round trip\r\nSilent=1\r\n")
    rc, out, lines = run(c, ["build", "-o", "setup.exe", "--script", "setup.txt", "src"])
    check(rc == 0 and lines == [], "build with the module beside the tool: rc %d %s" % (rc, lines))
    module = open(args.module, "rb").read()
    check(open(os.path.join(c, "setup.exe"), "rb").read(len(module)) == module, "the module beside the tool")
    # Without /D the destination is the folder the installer is started in.
    dest = os.path.join(c, "out")
    os.makedirs(dest)
    p = subprocess.run([args.tool[0], os.path.join(c, "setup.exe"), "/S1"], cwd=dest, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=300)
    check(p.returncode == 0, "the module ended with %d" % p.returncode)
    expect_same_tree(src, dest)


def main():
    global args
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    p = argparse.ArgumentParser()
    p.add_argument("work")
    p.add_argument("--wine", action="store_true")
    p.add_argument("--module")
    args = p.parse_args(argv[:split])
    args.tool = argv[split + 1:]
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    only = os.environ.get("SFX_E2E_ONLY")
    for fn in CASES:
        if only and fn.__name__ != only:
            continue
        try:
            fn()
            print("ok   %s" % fn.__name__)
        except Exception as e:  # noqa: BLE001
            failures.append(fn.__name__)
            print("FAIL %s: %s" % (fn.__name__, e))
            if not isinstance(e, AssertionError):
                traceback.print_exc()
    print("%d of %d cases failed" % (len(failures), len(CASES)) if failures else "all %d cases passed" % len(CASES))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
