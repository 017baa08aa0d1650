"""End-to-end harness: installers built at test time, run under Wine, driven through windriver.

A test script imports this module, writes its cases as functions decorated with @case and ends
with ``main()``. CTest runs it as (cmake/SfxTests.cmake, sfx_add_e2e_test):

    python3 test_x.py --bin WIN32_BUILD --work WORKDIR [--source SOURCE] [-k SUBSTRING]

WIN32_BUILD holds sfx.exe, windriver.exe and tests/*.exe; WORKDIR is emptied and receives one
folder per case with its installer, its destination and its screenshots (kept after the run).
The Wine prefix, the X server and the persistent wineserver are the ones of scripts/test.sh;
run alone, tools/wine-run.sh starts its own server (use xvfb-run for anything with a window).

Pieces:
  Env              the paths of the run (env.bin, env.work, env.wine_run)
  Driver           windriver commands as Python calls (wait, controls, text, click, format, ...)
  Program          a Windows program started in the background under Wine, with its exit code
  build_zip        ZIP bytes from a dict of members, the script as the archive comment; with a
                   password every member is stored with the traditional ZIP encryption
  build_installer  module bytes + ZIP; offsets adjusted as `zip -A` does, or left as appended
  read_tree        a destination folder as {relative/name: bytes}
"""
import argparse
import io
import os
import re
import shutil
import subprocess
import struct
import sys
import tempfile
import time
import traceback
import zipfile
import zlib

_cases = []
_started = []  # programs of the running case, ended after it so that the next case starts clean
env = None


def winpath(path):
    """The Windows name of a host path inside the prefix (Wine maps / to Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Env:
    def __init__(self, argv=None):
        p = argparse.ArgumentParser()
        p.add_argument("--bin", required=True, help="the win32 build folder")
        p.add_argument("--work", required=True)
        p.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
        p.add_argument("-k", dest="only", default=None, help="run the cases whose name contains this")
        a = p.parse_args(argv)
        self.bin = os.path.abspath(a.bin)
        self.work = os.path.abspath(a.work)
        self.source = os.path.abspath(a.source)
        self.only = a.only
        self.wine_run = os.path.join(self.source, "tools", "wine-run.sh")
        self.module = os.path.join(self.bin, "sfx.exe")
        self.windriver = os.path.join(self.bin, "windriver.exe")

    def test_program(self, name):
        return os.path.join(self.bin, "tests", name)


class Control:
    def __init__(self, line):
        head, _, text = line.partition(' "')
        f = head.split()
        self.id = int(f[0])
        self.cls = f[1]
        self.enabled = f[2] == "1"
        self.visible = f[3] == "1"
        self.x, self.y, self.w, self.h = (int(v) for v in f[4:8])
        self.text = _unquote(text[:-1] if text.endswith('"') else text)

    def __repr__(self):
        return "Control(%d %s %r%s%s)" % (self.id, self.cls, self.text, "" if self.enabled else " disabled",
                                          "" if self.visible else " hidden")


def _unquote(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            out.append({"r": "\r", "n": "\n"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Driver:
    """windriver.exe, one Wine run per command (about 0.05 s with a warm server)."""

    def __init__(self, e):
        self.env = e

    def run(self, *args, check=True, timeout=60):
        # Output through files, not pipes: a Wine background process (explorer.exe /desktop) that
        # this run happens to start inherits the handles and would keep a pipe open for ever.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            p = subprocess.Popen([self.env.wine_run, self.env.windriver] + [str(a) for a in args],
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                rc = p.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
                raise AssertionError("windriver %s did not end" % " ".join(map(str, args)))
            out.seek(0)
            err.seek(0)
            text = out.read().decode("cp1252", "replace")
            problem = err.read().decode("cp1252", "replace").strip()
        if check and rc != 0:
            raise AssertionError("windriver %s failed (%d): %s" % (" ".join(map(str, args)), rc, problem))
        return rc, text

    def wait(self, caption=None, cls=None, pid=None, exe=None, hidden=False, timeout=15000):
        """The window's handle as a string, or None after the timeout."""
        a = ["wait", "--timeout", timeout]
        if caption is not None:
            a += ["--caption", caption]
        if cls is not None:
            a += ["--class", cls]
        if pid is not None:
            a += ["--pid", pid]
        if exe is not None:
            a += ["--exe", exe]
        if hidden:
            a.append("--hidden")
        rc, text = self.run(*a, check=False, timeout=timeout / 1000 + 30)
        return text.strip() if rc == 0 else None

    def must_wait(self, caption=None, **kw):
        h = self.wait(caption, **kw)
        if not h:
            raise AssertionError("no window %r %r appeared; windows now:\n%s" % (caption, kw, self.run("list")[1]))
        return h

    def gone(self, hwnd, timeout=15000):
        return self.run("gone", hwnd, "--timeout", timeout, check=False, timeout=timeout / 1000 + 30)[0] == 0

    def seen_while_running(self, program, caption, step_ms=150, **kw):
        """Watches until `program` ends; True when a visible window with this caption appeared."""
        seen = False
        while program.running():
            if self.wait(caption, timeout=step_ms, **kw):
                seen = True
        return seen

    def windows(self):
        """Top-level windows as (hwnd, pid, visible, class, caption, exe)."""
        found = []
        for line in self.run("list")[1].splitlines():
            # A class name may be empty or hold spaces: it is everything up to the quoted caption.
            m = re.match(r'(\S+) (\d+) ([01]) (.*?) ?"((?:[^"\\]|\\.)*)" ?(.*)$', line)
            if m:
                found.append((m.group(1), int(m.group(2)), m.group(3) == "1", _unquote(m.group(4)),
                              _unquote(m.group(5)), m.group(6).strip()))
        return found

    def controls(self, hwnd):
        return [Control(l) for l in self.run("controls", hwnd)[1].splitlines() if l.strip()]

    def text(self, hwnd, ctrl=None):
        return self.run("text", hwnd, *([] if ctrl is None else [ctrl]))[1]

    def settext(self, hwnd, ctrl, text):
        self.run("settext", hwnd, ctrl, text)

    def click(self, hwnd, ctrl):
        self.run("click", hwnd, ctrl)

    def command(self, hwnd, ident):
        self.run("command", hwnd, ident)

    def mirrored(self, hwnd):
        """True when the window is laid out right to left."""
        return self.run("state", hwnd)[1].split()[2] == "rtl=1"

    def state(self, hwnd, ctrl=None):
        """(enabled, visible)"""
        t = self.run("state", hwnd, *([] if ctrl is None else [ctrl]))[1].split()
        return t[0] == "enabled=1", t[1] == "visible=1"

    def format(self, hwnd, ctrl, line):
        """(bold, colour) of a rich edit line: bold '0', '1' or 'mixed'; colour 'auto', 'RRGGBB' or 'mixed'."""
        t = dict(kv.split("=") for kv in self.run("format", hwnd, ctrl, line)[1].split())
        return t["bold"], t["color"]

    def screenshot(self, hwnd, path, pause_ms=400):
        """Writes a PNG of the window as it is on the screen; returns (width, height)."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        w, h = self.run("screenshot", hwnd, winpath(path), pause_ms)[1].strip().split("x")
        return int(w), int(h)

    def owner(self, hwnd):
        return self.run("owner", hwnd)[1].strip()

    def close(self, hwnd):
        self.run("close", hwnd)


class Program:
    """A Windows program running in the background under Wine."""

    def __init__(self, e, exe, args=(), cwd=None, name="program", logs=None):
        """cwd: the program's current folder (for the module: its destination when the script and
        the switches name none); logs: where its standard output and error go (default: cwd)."""
        self.cwd = cwd or e.work
        self.out_path = os.path.join(logs or self.cwd, name + ".stdout")
        self.err_path = os.path.join(logs or self.cwd, name + ".stderr")
        self._out = open(self.out_path, "wb")
        self._err = open(self.err_path, "wb")
        self.exe_name = os.path.basename(exe)
        self.proc = subprocess.Popen([e.wine_run, exe] + [str(a) for a in args], cwd=self.cwd,
                                     stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err)
        _started.append(self)

    def wait(self, timeout=60):
        """The exit code; fails the case when the program does not end in time."""
        try:
            rc = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("%s did not end within %d s" % (self.exe_name, timeout))
        self._out.close()
        self._err.close()
        return rc

    def running(self):
        return self.proc.poll() is None

    def stdout(self):
        if not self._out.closed:
            self._out.flush()
        return open(self.out_path, "rb").read().decode("cp1252", "replace")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._out.close()
        self._err.close()


def build_zip(members, script=None, compression=zipfile.ZIP_DEFLATED, encoding="cp1252", password=None):
    """members: {name: bytes} or {name: (bytes, (Y, M, D, h, m, s))}; a name ending in / is a folder."""
    buf = io.BytesIO()
    if password is not None:
        _write_encrypted_zip(buf, members, script, password, encoding)
    else:
        _write_zip(buf, members, script, compression, encoding)
    return buf.getvalue()


def _dos_date_time(when):
    y, mo, d, h, mi, s = when
    return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s // 2)


class _ZipCrypto:
    """The traditional PKWARE cipher (three keys over CRC-32 steps), encrypting side."""

    def __init__(self, password):
        self.k = [0x12345678, 0x23456789, 0x34567890]
        for c in password:
            self._update(c)

    @staticmethod
    def _crc(crc, b):
        return zlib.crc32(bytes([b]), crc ^ 0xFFFFFFFF) ^ 0xFFFFFFFF

    def _update(self, b):
        k = self.k
        k[0] = self._crc(k[0], b)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = self._crc(k[2], k[1] >> 24)

    def encrypt(self, data):
        out = bytearray()
        for p in data:
            t = (self.k[2] | 2) & 0xFFFF
            out.append(p ^ (((t * (t ^ 1)) >> 8) & 0xFF))
            self._update(p)
        return bytes(out)


def _write_encrypted_zip(fp, members, script, password, encoding):
    """Stored members, each encrypted with `password` (bytes or str); offsets from fp's position 0."""
    key = password.encode(encoding) if isinstance(password, str) else password
    central, count = b"", 0
    for name, value in members.items():
        data, when = (value if isinstance(value, tuple) else (value, (2001, 2, 3, 4, 5, 6)))
        raw_name = name.encode(encoding)
        crc = zlib.crc32(data) & 0xFFFFFFFF
        body = _ZipCrypto(key).encrypt(os.urandom(11) + bytes([crc >> 24]) + data)
        dt = _dos_date_time(when)
        offset = fp.tell()
        fp.write(struct.pack("<IHHHIIIIHH", 0x04034B50, 20, 1, 0, dt, crc, len(body), len(data), len(raw_name), 0))
        fp.write(raw_name + body)
        central += struct.pack("<IHHHHIIIIHHHHHII", 0x02014B50, 20, 20, 1, 0, dt, crc, len(body), len(data),
                               len(raw_name), 0, 0, 0, 0, 0o100644 << 16, offset) + raw_name
        count += 1
    comment = b"" if script is None else (script.encode(encoding) if isinstance(script, str) else script)
    start = fp.tell()
    fp.write(central)
    fp.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(central), start, len(comment)) + comment)


def _write_zip(fp, members, script, compression, encoding):
    with zipfile.ZipFile(fp, "w", compression) as z:
        for name, value in members.items():
            data, when = (value if isinstance(value, tuple) else (value, (2001, 2, 3, 4, 5, 6)))
            info = zipfile.ZipInfo(name, when)
            info.compress_type = compression if not name.endswith("/") else zipfile.ZIP_STORED
            info.external_attr = (0o40755 << 16 | 0x10) if name.endswith("/") else (0o100644 << 16)
            z.writestr(info, data)
        if script is not None:
            z.comment = script.encode(encoding) if isinstance(script, str) else script


def build_installer(members, script=None, module=None, adjust=True, compression=zipfile.ZIP_DEFLATED,
                    password=None):
    """The module's bytes followed by the ZIP. adjust=True: the ZIP's offsets count from the start
    of the file, as after `zip -A`; adjust=False: the archive appended as it was made (the module
    finds the prefix itself)."""
    head = open(module or env.module, "rb").read()
    if not adjust:
        return head + build_zip(members, script, compression, password=password)
    buf = io.BytesIO()
    buf.write(head)  # offsets below count from the file's start
    if password is not None:
        _write_encrypted_zip(buf, members, script, password, "cp1252")
    else:
        _write_zip(buf, members, script, compression, "cp1252")
    return buf.getvalue()


def write_installer(path, members, script=None, **kw):
    data = build_installer(members, script, **kw)
    with open(path, "wb") as f:
        f.write(data)
    return path


def read_tree(root):
    found = {}
    for base, dirs, files in os.walk(root):
        for d in dirs:
            p = os.path.join(base, d)
            if not os.listdir(p):
                found[os.path.relpath(p, root).replace(os.sep, "/") + "/"] = None
        for f in files:
            p = os.path.join(base, f)
            found[os.path.relpath(p, root).replace(os.sep, "/")] = open(p, "rb").read()
    return found


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def expect_tree(root, files, exact=True):
    got = read_tree(root) if os.path.isdir(root) else {}
    for name, content in files.items():
        check(name in got, "missing %s (have %s)" % (name, sorted(got)[:20]))
        if content is not None:
            check(got[name] == content, "content of %s differs" % name)
    if exact:
        check(set(got) == set(files), "unexpected entries %s" % sorted(set(got) - set(files)))


def eventually(fn, timeout=10.0, step=0.1, what="condition"):
    """Polls fn until it returns a true value; returns it, or fails the case."""
    end = time.time() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.time() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(step)


def case(fn):
    _cases.append(fn)
    return fn


def case_dir(name):
    d = os.path.join(env.work, name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return d


def main(argv=None):
    """Runs every @case of the calling script with a fresh folder each; exit 1 if any failed."""
    global env
    env = Env(argv)
    os.makedirs(env.work, exist_ok=True)
    driver = Driver(env)
    failed = []
    for fn in _cases:
        if env.only and env.only not in fn.__name__:
            continue
        start = time.time()
        try:
            fn(driver, case_dir(fn.__name__))
            print("ok   %s (%.1f s)" % (fn.__name__, time.time() - start))
        except Exception:
            failed.append(fn.__name__)
            print("FAIL %s" % fn.__name__)
            traceback.print_exc()
        for p in _started:
            p.kill()
        _started.clear()
        sys.stdout.flush()
    if failed:
        print("failed: " + ", ".join(failed))
        sys.exit(1)
    if not any(not env.only or env.only in fn.__name__ for fn in _cases):
        print("no case ran")
        sys.exit(1)
