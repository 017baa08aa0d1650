#!/usr/bin/env python3
"""End-to-end checks of sfxtool on archives made at test time (tests/zip/fixtures.py).

    e2e_sfxtool.py WORKDIR [--no-disk-full] [--wine] -- TOOL...

TOOL is the command that runs sfxtool (for Windows: tools/wine-run.sh build/win32/sfxtool.exe).
Every case runs in its own folder with relative paths, extracts into out/ and checks the exit
code, the log lines on standard error, the files written and that nothing appeared beside out/.
"""
import argparse
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures as fx  # noqa: E402
import hostile  # noqa: E402

args = None
failures = []


def run_tool(case, argv, stdin=b"", fsize=None):
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
    p = subprocess.run(args.tool + argv, cwd=case, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=300, preexec_fn=limit if fsize else None)
    lines = [l.rstrip("\r") for l in p.stderr.decode("latin-1").split("\n") if l.strip()]
    return p.returncode, lines


def new_case(name):
    case = os.path.join(args.work, name)
    shutil.rmtree(case, ignore_errors=True)
    os.makedirs(case)
    return case


def read_tree(root):
    found = {}
    for base, dirs, files in os.walk(root):
        for f in files:
            p = os.path.join(base, f)
            found[os.path.relpath(p, root).replace(os.sep, "/")] = open(p, "rb").read()
    return found


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def expect_tree(case, files, exact=True):
    got = read_tree(os.path.join(case, "out"))
    for name, content in files.items():
        check(name in got, "missing %s (have %s)" % (name, sorted(got)[:20]))
        check(got[name] == content, "content of %s differs" % name)
    if exact:
        check(set(got) == set(files), "unexpected files %s" % sorted(set(got) - set(files)))


def expect_only(case, allowed):
    extra = set(os.listdir(case)) - set(allowed) - {"out"}
    check(not extra, "written beside the destination: %s" % sorted(extra))


def errors(lines):
    return [l for l in lines if not l.startswith("Extracting ")]


def extracting(lines):
    return [l[len("Extracting "):] for l in lines if l.startswith("Extracting ")]


CASES = []


def case(fn):
    CASES.append(fn)
    return fn


@case
def basic():
    c = new_case("basic")
    a = fx.basic(c)
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 0, "rc %d %s" % (rc, lines))
    check(errors(lines) == [], "errors %s" % errors(lines))
    expect_tree(c, fx.BASIC_FILES)
    check(os.path.isdir(os.path.join(c, "out", "docs")), "folder docs")
    # The folder member's time survives the file written into it afterwards.
    want = time.mktime(fx.DOS_2001 + (0, 0, -1))
    got = os.stat(os.path.join(c, "out", "docs")).st_mtime
    check(abs(got - want) <= 2, "folder time %s, want %s" % (got, want))
    got = os.stat(os.path.join(c, "out", "stored.bin")).st_mtime
    check(abs(got - want) <= 2, "file time %s, want %s" % (got, want))
    expect_only(c, [a])


@case
def many_in_order():
    c = new_case("many")
    a = fx.many(c)
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, errors(lines)))
    check(extracting(lines) == fx.many_order(), "order of members")
    check(len(read_tree(os.path.join(c, "out"))) == 200, "200 files")


@case
def empty_archive():
    c = new_case("empty")
    a = fx.empty(c)
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 1 and len(lines) == 1 and lines[0].startswith("Nothing to extract from ") and lines[0].endswith(a),
          "rc %d %s" % (rc, lines))


@case
def missing_archive():
    c = new_case("missing")
    rc, lines = run_tool(c, ["x", "nothere.zip", "out"])
    check(rc == 6 and any(l.startswith("Cannot open ") and "nothere.zip" in l for l in lines), "rc %d %s" % (rc, lines))


@case
def module_prefix_zero_and_positive():
    c = new_case("module")
    plain, adjusted = fx.module_pair(c)
    for exe, dest in ((plain, "out"), (adjusted, "out2")):
        rc, lines = run_tool(c, ["x", exe, dest])
        check(rc == 0 and errors(lines) == [], "%s: rc %d %s" % (exe, rc, errors(lines)))
    expect_tree(c, fx.MODULE_FILES)
    check(read_tree(os.path.join(c, "out")) == read_tree(os.path.join(c, "out2")), "same result")


@case
def unsafe_names():
    c = new_case("unsafe")
    a = fx.unsafe_names(c)
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, errors(lines)))
    expect_tree(c, fx.UNSAFE_RESULTS)
    expect_only(c, [a])
    check(not os.path.exists(os.path.join(args.work, "evil.txt")), "outside")


@case
def device_names():
    c = new_case("devices")
    a = fx.device_names(c)
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 9, "rc %d" % rc)  # refused members: status 52, "Cannot create"
    check(errors(lines) == ["Cannot create %s" % n for n in fx.DEVICE_REFUSED], "%s" % errors(lines))
    expect_tree(c, fx.DEVICE_RESULTS)
    expect_only(c, [a])


@case
def zip64_end_record():
    c = new_case("zip64")
    a = fx.zip64(c)
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, errors(lines)))
    expect_tree(c, fx.ZIP64_FILES)


@case
def methods_6_and_12():
    c = new_case("methods")
    rc, lines = run_tool(c, ["x", fx.method6(c), "out"])
    check(rc == 1 and extracting(lines) == ["imploded.bin"] and errors(lines) == ["Unknown method in imploded.bin"],
          "method 6: rc %d %s" % (rc, lines))
    check(read_tree(os.path.join(c, "out")) == {}, "method 6 output removed")
    rc, lines = run_tool(c, ["x", fx.method12(c), "out"])
    check(rc == 1 and lines == ["Unknown method in bzip2.bin"], "method 12: rc %d %s" % (rc, lines))


@case
def crc_mismatch_removes_files():
    c = new_case("crc")
    rc, lines = run_tool(c, ["x", fx.crc_mismatch(c), "out"])
    check(rc == 3, "rc %d" % rc)
    check(errors(lines) == ["CRC failed in bad.txt", "CRC failed in bad_ro.txt"], "messages %s" % errors(lines))
    expect_tree(c, {"good.txt": b"fine\n"})


@case
def central_header_cut_off():
    c = new_case("cut")
    a = fx.cut_central(c)
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 1 and len(errors(lines)) == 1 and errors(lines)[0].startswith("Unexpected end of the archive ")
          and errors(lines)[0].endswith(a), "rc %d %s" % (rc, lines))
    expect_tree(c, {"one.txt": b"1\n", "two.txt": b"2\n"})


@case
def later_end_record_wins():
    c = new_case("two_ends")
    rc, lines = run_tool(c, ["x", fx.two_end_records(c), "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, lines))
    check(list(read_tree(os.path.join(c, "out"))) == ["holds_eocd.bin"], "member")


@case
def end_record_straddles_blocks():
    c = new_case("straddle")
    a = fx.straddle(c)
    check(os.path.getsize(os.path.join(c, a)) % 8192 == 20, "fixture size")
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, lines))


@case
def encrypted_members():
    c = new_case("enc")
    a = fx.encrypted(c)
    rc, lines = run_tool(c, ["x", a, "out", "-psecret"])
    check(rc == 0 and errors(lines) == [], "right: rc %d %s" % (rc, errors(lines)))
    expect_tree(c, fx.ENC_FILES)
    shutil.rmtree(os.path.join(c, "out"))
    rc, lines = run_tool(c, ["x", a, "out", "-p" + fx.failing_password(os.path.join(c, a))])
    check(rc == 1, "wrong: rc %d" % rc)
    wrong = [l for l in lines if l.startswith("Wrong password for ")]
    check(len(wrong) == 2 and not any(l.startswith("CRC") for l in lines), "wrong: %s" % lines)
    check(read_tree(os.path.join(c, "out")) == {}, "nothing written for a wrong password")
    if not args.wine:  # the console question reads the typed password from standard input
        shutil.rmtree(os.path.join(c, "out"))
        rc, lines = run_tool(c, ["x", a, "out"], stdin=b"secret\n")
        check(rc == 0, "asked: rc %d %s" % (rc, lines))
        expect_tree(c, fx.ENC_FILES)


@case
def aes_members_from_7z():
    c = new_case("aes7z")
    for strength in (128, 192, 256):
        a = fx.aes_7z(c, strength)
        out = "out%d" % strength
        rc, lines = run_tool(c, ["x", a, out, "-p" + fx.AES_PASSWORD])
        check(rc == 0 and errors(lines) == [], "AES-%d: rc %d %s" % (strength, rc, errors(lines)))
        check(read_tree(os.path.join(c, out)) == fx.AES_FILES, "AES-%d: files" % strength)
    rc, lines = run_tool(c, ["x", "aes256.zip", "wrong", "-p" + fx.AES_PASSWORD + "x"])
    check(rc == 1, "wrong: rc %d" % rc)
    check(errors(lines) == ["Wrong password for %s" % n for n in ("big.txt", "sub\\rand.bin", "tiny.txt")],
          "wrong: %s" % lines)
    check(read_tree(os.path.join(c, "wrong")) == {}, "nothing written for a wrong password")
    if not args.wine:
        rc, lines = run_tool(c, ["x", "aes128.zip", "asked"], stdin=fx.AES_PASSWORD.encode() + b"\n")
        check(rc == 0 and read_tree(os.path.join(c, "asked")) == fx.AES_FILES, "asked: rc %d %s" % (rc, lines))


@case
def aes_members_hand_written():
    c = new_case("aespy")
    a, files = fx.aes_python(c)
    rc, lines = run_tool(c, ["x", a, "out", "-p" + fx.AES_PASSWORD])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, errors(lines)))
    expect_tree(c, files)


@case
def aes_tampered_byte():
    c = new_case("aestamper")
    a = fx.aes_tampered(c)
    rc, lines = run_tool(c, ["x", a, "out", "-p" + fx.AES_PASSWORD])
    check(rc == 3, "rc %d %s" % (rc, lines))
    check(errors(lines) == ["CRC failed in the encrypted file big.txt (wrong password ?)"], "messages %s" % lines)
    want = dict(fx.AES_FILES)
    del want["big.txt"]
    expect_tree(c, want)


@case
def data_descriptors():
    c = new_case("piped")
    rc, lines = run_tool(c, ["x", fx.piped(c), "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, errors(lines)))
    expect_tree(c, fx.PIPED_FILES)
    shutil.rmtree(os.path.join(c, "out"))
    rc, lines = run_tool(c, ["x", fx.piped(c, "secret"), "out", "-psecret"])
    check(rc == 0 and errors(lines) == [], "encrypted: rc %d %s" % (rc, errors(lines)))
    expect_tree(c, fx.PIPED_FILES)


@case
def split_volumes():
    c = new_case("split")
    a, files = fx.split(c)
    check(os.path.exists(os.path.join(c, "split.z02")), "fixture has three volumes")
    rc, lines = run_tool(c, ["x", a, "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, errors(lines)))
    expect_tree(c, files)
    shutil.rmtree(os.path.join(c, "out"))
    os.remove(os.path.join(c, "split.z02"))
    # Existing files that the run replaces (-y): the member cut off by the missing volume, and those
    # after it, leave the user's file as it was; a member read in full before replaces it.
    fx.write_files(os.path.join(c, "out"), {n: b"mine" for n in files})
    rc, lines = run_tool(c, ["x", a, "out", "-y"])
    check(rc == 2, "missing volume: rc %d" % rc)
    check(any(l.startswith("Cannot open ") and l.endswith("split.z02") for l in lines), "message %s" % lines)
    got = read_tree(os.path.join(c, "out"))
    check(set(got) == set(files), "files after the fatal end %s" % sorted(got))
    check(all(got[n] in (b"mine", files[n]) for n in files) and b"mine" in got.values(), "existing files lost")


@case
def split_started_as_module():
    """The directory is read from setup.exe; every volume, the last one too, by its own name."""
    c = new_case("split_exe")
    a, files = fx.split(c)
    for ext in ("z01", "z02"):
        os.rename(os.path.join(c, "split." + ext), os.path.join(c, "setup." + ext))
    os.rename(os.path.join(c, a), os.path.join(c, "setup.zip"))
    shutil.copy(os.path.join(c, "setup.zip"), os.path.join(c, "setup.exe"))
    rc, lines = run_tool(c, ["x", "setup.exe", "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, errors(lines)))
    expect_tree(c, files)
    # The last volume is opened as setup.zip, not as setup.exe.
    os.remove(os.path.join(c, "setup.zip"))
    rc, lines = run_tool(c, ["x", "setup.exe", "out2"])
    check(rc == 2 and any(l.startswith("Cannot open ") and l.endswith("setup.zip") for l in lines),
          "without setup.zip: rc %d %s" % (rc, lines))


@case
def deflate64_members():
    c = new_case("d64")
    rc, lines = run_tool(c, ["x", fx.deflate64(c), "out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, errors(lines)))
    expect_tree(c, fx.D64_FILES)


@case
def existing_files():
    c = new_case("existing")
    a = fx.basic(c)
    os.makedirs(os.path.join(c, "out"))
    keep = os.path.join(c, "out", "stored.bin")
    open(keep, "wb").write(b"mine")
    os.chmod(keep, stat.S_IREAD)
    rc, lines = run_tool(c, ["x", a, "out", "-n"])
    check(rc == 0 and open(keep, "rb").read() == b"mine", "-n keeps: rc %d" % rc)
    rc, lines = run_tool(c, ["x", a, "out", "-y"])
    check(rc == 0 and open(keep, "rb").read() == fx.BASIC_FILES["stored.bin"], "-y replaces a read-only file")
    if not args.wine:
        rc, lines = run_tool(c, ["x", a, "out"], stdin=b"c\n")
        check(rc == 255, "cancel: rc %d" % rc)
        rc, lines = run_tool(c, ["x", a, "out"], stdin=b"r\nrenamed.bin\nv\n")
        check(rc == 0 and open(os.path.join(c, "out", "renamed.bin"), "rb").read() == fx.BASIC_FILES["docs/readme.txt"],
              "rename: rc %d %s" % (rc, lines))


@case
def disk_full():
    if args.no_disk_full:
        return
    c = new_case("full")
    a = fx.big_stored(c)
    # Above the size of anything Wine's server may write meanwhile (its registry files), below the
    # 10 MB member.
    rc, lines = run_tool(c, ["x", a, "out"], fsize=8 * 1024 * 1024)
    check(rc == 5, "rc %d %s" % (rc, lines))
    check(errors(lines) == ["Write error in the file big.bin. Probably the disk is full"], "messages %s" % lines)
    check(extracting(lines) == ["big.bin"], "no further member")
    check(read_tree(os.path.join(c, "out")) == {}, "file removed")


def line_matches(line, want, archive):
    if "{archive}" not in want:
        return line == want
    head, tail = want.split("{archive}")
    return line.startswith(head) and line.endswith(archive + tail) and len(line) >= len(head) + len(archive)


@case
def hostile_table():
    """Each hostile archive of hostile.py: exit code, error lines, the whole destination tree, and
    nothing beside it. Without -y no question may be asked (an unanswered one cancels: 255)."""
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "hostile")
    bad = []
    for h in hostile.CASES:
        c = new_case("hostile_" + h["name"])
        archive = h["name"] + ".zip"
        shutil.copy(os.path.join(data, archive), os.path.join(c, archive))
        out = os.path.join(c, "out")
        os.makedirs(out)
        for n, (content, ro) in h["existing"].items():
            open(os.path.join(out, n), "wb").write(content)
            if ro:
                os.chmod(os.path.join(out, n), stat.S_IREAD)
        rc, lines = run_tool(c, ["x", archive, "out"] + (["-y"] if h["answer"] == "Y" else []))
        errs = errors(lines)
        got = read_tree(out)
        if h["fold"]:
            got = {k.lower(): v for k, v in got.items()}
        ok = rc == h["exit"] and len(errs) == len(h["errors"]) and all(
            line_matches(l, w, archive) for l, w in zip(errs, h["errors"])) and got == h["tree"]
        extra = set(os.listdir(c)) - {archive, "out"}
        if not ok or extra:
            bad.append("%s: rc %d (want %d), errors %s, tree %s, beside %s" % (
                h["name"], rc, h["exit"], errs[:4], sorted(got)[:6], sorted(extra)))
    check(not bad, "; ".join(bad))


@case
def archive_is_a_folder():
    c = new_case("folder_archive")
    os.makedirs(os.path.join(c, "notazip"))
    rc, lines = run_tool(c, ["x", "notazip", "out"])
    check(rc == 6 and len(lines) == 1 and lines[0].startswith("Cannot open ") and lines[0].endswith("notazip"),
          "rc %d %s" % (rc, lines))


@case
def destination_with_missing_parents():
    c = new_case("deep_destination")
    a = fx.basic(c)
    rc, lines = run_tool(c, ["x", a, "deep/er/out"])
    check(rc == 0 and errors(lines) == [], "rc %d %s" % (rc, lines))
    check(read_tree(os.path.join(c, "deep", "er", "out")) == fx.BASIC_FILES, "tree")


def main():
    global args
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    p = argparse.ArgumentParser()
    p.add_argument("work")
    p.add_argument("--no-disk-full", action="store_true")
    p.add_argument("--wine", action="store_true")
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
