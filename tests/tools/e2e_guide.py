#!/usr/bin/env python3
"""The pictures of the user guide: installers made by sfxtool.exe build from a folder and a script,
run under Wine and photographed in the states a user meets (start dialog, license, extraction, a
damaged installer's final message). Every picture is taken after the state it shows was checked.
tools/update-guide-images.sh copies them into docs/img/."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import sfx_e2e as e2e  # noqa: E402
from sfx_e2e import case, check, eventually  # noqa: E402

SHOWN = 40000  # ms: an interactive start waits for the browser's document before the fallback

TEXT = ("Title=Acme Viewer 2.1\r\nText\r\n{\r\n<b>Acme Viewer</b> will be installed on this computer.\r\n"
        "Choose a folder and press Install.\r\n}\r\n")
LICENSE = ("License=License agreement\r\n{\r\nAcme Viewer is free for personal use.\r\n"
           "You may not sell it or pass it on as your own.\r\n}\r\n")


def build(folder, script, files, level=None):
    """setup.exe from a folder of `files` and `script`, made by the Windows tool with the module beside it."""
    src = os.path.join(folder, "payload")
    for name, data in files.items():
        p = os.path.join(src, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        open(p, "wb").write(data)
    open(os.path.join(folder, "setup.txt"), "w", newline="").write(script)
    argv = [e2e.env.wine_run, os.path.join(e2e.env.bin, "sfxtool.exe"), "build", "-o", "setup.exe",
            "--script", "setup.txt"] + (["--level", str(level)] if level is not None else []) + ["payload"]
    p = subprocess.run(argv, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    check(p.returncode == 0 and not p.stderr.strip(), "sfxtool build: %d %r" % (p.returncode, p.stderr))
    return os.path.join(folder, "setup.exe")


FILES = {"viewer.exe": b"MZ viewer", "help/viewer.txt": b"help " * 200}


# The pictures show this destination (not the test's folders); the extracting cases write into it
# inside the suite's Wine prefix and remove it again.
DEST = "C:\\Acme Viewer"


def prefix_dest():
    prefix = os.environ.get("WINEPREFIX", os.path.join(e2e.env.source, "build", "wine", "prefix"))
    return os.path.join(prefix, "drive_c", "Acme Viewer")


def start(folder, exe):
    return e2e.Program(e2e.env, exe, ["/D" + DEST], cwd=folder, name="setup")


def wait_dialog(d, caption):
    """The installer's dialog. The first window driver call of a Wine session can stall for good
    while Wine brings up its desktop; the next call then answers."""
    for attempt in range(2):
        try:
            return d.must_wait(caption, timeout=SHOWN)
        except subprocess.TimeoutExpired:
            if attempt:
                raise
    return None


def remove_dest():
    path = prefix_dest()
    if os.path.isdir(path):
        for base, dirs, files in os.walk(path):
            for n in dirs + files:
                os.chmod(os.path.join(base, n), 0o755)
        shutil.rmtree(path)


@case
def start_dialog(d, folder):
    exe = build(folder, TEXT, FILES)
    p = start(folder, exe)
    dlg = wait_dialog(d, "Acme Viewer 2.1")
    check(d.text(dlg, 101) == DEST, "folder box %r" % d.text(dlg, 101))
    check("will be installed" in d.text(dlg, 103), "text %r" % d.text(dlg, 103))
    d.screenshot(dlg, os.path.join(folder, "start.png"))
    d.click(dlg, "Cancel")
    check(p.wait() == 255, "exit code")


@case
def license_dialog(d, folder):
    exe = build(folder, TEXT + LICENSE, FILES)
    p = start(folder, exe)
    lic = wait_dialog(d, "License agreement")
    check("free for personal use" in d.text(lic, 101), "license %r" % d.text(lic, 101))
    d.screenshot(lic, os.path.join(folder, "license.png"))
    d.click(lic, "Decline")
    check(p.wait() == 255, "exit code")


@case
def extracting(d, folder):
    # Deflated members: the progress bar moves while they are decoded.
    files = {"data/part%03d.txt" % i: b"".join(b"%08d line of part %d\r\n" % (n, i) for n in range(3000))
             for i in range(400)}
    exe = build(folder, TEXT + "Overwrite=1\r\n", files)
    remove_dest()
    p = start(folder, exe)
    dlg = wait_dialog(d, "Acme Viewer 2.1")
    d.click(dlg, 1)
    eventually(lambda: d.text(dlg, 103).count("Extracting") > 60, what="log lines")
    d.screenshot(dlg, os.path.join(folder, "extracting.png"))
    d.click(dlg, "Cancel")
    check(p.wait(timeout=120) == 255, "exit code")
    remove_dest()


@case
def damaged(d, folder):
    files = {"viewer.exe": b"MZ viewer " * 300, "help/viewer.txt": b"help " * 200}
    exe = build(folder, "Title=Acme Viewer 2.1\r\nOverwrite=1\r\n", files, level=0)
    remove_dest()
    data = bytearray(open(exe, "rb").read())
    at = data.find(files["viewer.exe"])
    check(at > 0, "member data")
    data[at + 100] ^= 0x20
    open(exe, "wb").write(bytes(data))
    p = start(folder, exe)
    dlg = wait_dialog(d, "Acme Viewer 2.1")
    d.click(dlg, 1)
    box = d.must_wait("Error", cls="#32770", timeout=SHOWN)
    check(any("corrupt" in c.text for c in d.controls(box)), "message box")
    d.screenshot(box, os.path.join(folder, "damaged_message.png"))
    d.click(box, "OK")
    eventually(lambda: d.text(dlg, 1) == "Close", what="the Close button")
    check("CRC failed in viewer.exe" in d.text(dlg, 103), "log %r" % d.text(dlg, 103))
    d.screenshot(dlg, os.path.join(folder, "damaged_log.png"))
    d.click(dlg, 1)
    check(p.wait() == 3, "exit code")
    remove_dest()


if __name__ == "__main__":
    e2e.main()
