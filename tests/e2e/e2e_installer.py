#!/usr/bin/env python3
"""The module as a user meets it: installers built here (module + ZIP whose comment is the
script), run under Wine and driven through the start dialog, the license dialog, the log and the
final message box. Screenshots of each state stay in the case folders."""
import os
import shutil
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sfx_e2e as e2e  # noqa: E402
from sfx_e2e import case, check, eventually, winpath  # noqa: E402

CAPTION = "Velkar self-extracting archive"
SHOWN = 40000  # ms: an interactive start waits for the browser's document before the fallback
HARNESS = {"setup.stdout", "setup.stderr"}  # the harness's own output files in the destination
WHEN = (2001, 2, 3, 4, 5, 6)
FILES = {"readme.txt": b"read me\r\n", "docs/guide.txt": b"guide " * 1000, "data/table.csv": b"1,2,3\r\n" * 50}
ERROR_COLOUR = "a00000"


def installer_path(folder):
    """Named after the case, so that a window search by program name finds only this case's."""
    return os.path.join(folder, os.path.basename(folder) + ".exe")


def start(folder, members, script=None, args=(), compression=zipfile.ZIP_DEFLATED):
    """Writes the installer and starts it with its destination as current folder and /D."""
    exe = e2e.write_installer(installer_path(folder), members, script, compression=compression)
    dest = os.path.join(folder, "dest")
    os.makedirs(dest, exist_ok=True)
    return e2e.Program(e2e.env, exe, ["/D" + winpath(dest)] + list(args), cwd=dest, name="setup"), dest


def extracted(dest):
    return {k: v for k, v in e2e.read_tree(dest).items() if k not in HARNESS}


def expect_files(dest, files):
    got = extracted(dest)
    check(got == files, "extracted %s, expected %s" % (sorted(got), sorted(files)))


def log_lines(d, dlg):
    text = d.text(dlg, 103).replace("\r\n", "\n").replace("\r", "\n")
    return [l for l in text.split("\n") if l]


def many_members(count=600, size=16384):
    return {"bulk/f%04d.bin" % i: bytes(size) for i in range(count)}


def corrupt_installer(folder, members, script, bad_name, args=()):
    """An installer whose member `bad_name` (stored) has one data byte flipped: a CRC failure."""
    exe = installer_path(folder)
    data = bytearray(e2e.build_installer(members, script, compression=zipfile.ZIP_STORED))
    pos = data.find(members[bad_name])
    check(pos > 0, "member data not found")
    data[pos] ^= 0x20
    open(exe, "wb").write(bytes(data))
    dest = os.path.join(folder, "dest")
    os.makedirs(dest, exist_ok=True)
    return e2e.Program(e2e.env, exe, ["/D" + winpath(dest)] + list(args), cwd=dest, name="setup"), dest


def no_visible_window(d, p, ms=3000):
    h = d.wait(exe=p.exe_name, timeout=ms)
    check(h is None, "a window of the silent installer became visible: %s" % h)


@case
def silent_level_1_clean(d, folder):
    p, dest = start(folder, FILES, "Title=Quiet\r\n", ["/S1"])
    no_visible_window(d, p)
    check(p.wait() == 0, "exit code")
    expect_files(dest, FILES)
    want = time.mktime(WHEN + (0, 0, -1))
    got = os.path.getmtime(os.path.join(dest, "docs", "guide.txt"))
    check(abs(got - want) <= 2, "modification time %s, expected %s" % (time.ctime(got), time.ctime(want)))


@case
def silent_by_script(d, folder):
    p, dest = start(folder, FILES, "Silent=1\r\nTitle=Quiet\r\n")
    no_visible_window(d, p)
    check(p.wait() == 0, "exit code")
    expect_files(dest, FILES)


@case
def silent_level_1_crc_error(d, folder):
    members = {"a.txt": b"first member, damaged " * 20, "b.txt": b"second member " * 20}
    p, dest = corrupt_installer(folder, members, "Title=Damaged\r\n", "a.txt", ["/S1"])
    box = d.must_wait("Error", cls="#32770", timeout=SHOWN, exe=p.exe_name)
    texts = [c.text for c in d.controls(box)]
    check(any("Some installation files are corrupt." in t for t in texts), "message box text %r" % texts)
    hidden = [w for w in d.windows() if w[4] == "Damaged" and w[2]]
    check(not hidden, "the dialog was visible before the message box")
    d.screenshot(box, os.path.join(folder, "final_message_box.png"))
    d.click(box, "OK")
    dlg = d.must_wait("Damaged", timeout=SHOWN, exe=p.exe_name)
    check(d.text(dlg, 1) == "Close", "Install button reads %r" % d.text(dlg, 1))
    d.screenshot(dlg, os.path.join(folder, "start_errors_close.png"))  # before format moves the selection
    lines = log_lines(d, dlg)
    check(lines == ["Extracting a.txt", "CRC failed in a.txt", "Extracting b.txt"], "log %r" % lines)
    bold, colour = d.format(dlg, 103, 1)
    check(bold == "1" and colour.lower() == ERROR_COLOUR, "error line format %r" % ((bold, colour),))
    d.click(dlg, 1)
    check(p.wait() == 3, "exit code")
    expect_files(dest, {"b.txt": members["b.txt"]})


@case
def log_lines_and_formats(d, folder):
    members = {"a.txt": b"fine " * 10, "b.txt": b"damaged " * 30, "c.txt": b"also damaged " * 30, "d.txt": b"ok"}
    exe = installer_path(folder)
    data = bytearray(e2e.build_installer(members, "Title=Formats\r\n", compression=zipfile.ZIP_STORED))
    for name in ("b.txt", "c.txt"):
        data[data.find(members[name])] ^= 1
    open(exe, "wb").write(bytes(data))
    dest = os.path.join(folder, "dest")
    os.makedirs(dest)
    p = e2e.Program(e2e.env, exe, ["/D" + winpath(dest)], cwd=dest, name="setup")
    dlg = d.must_wait("Formats", timeout=SHOWN, exe=p.exe_name)
    d.click(dlg, 1)
    box = d.must_wait("Error", cls="#32770", exe=p.exe_name)
    d.click(box, "OK")
    lines = log_lines(d, dlg)
    want = ["Extracting a.txt", "Extracting b.txt", "CRC failed in b.txt", "Extracting c.txt", "CRC failed in c.txt",
            "Extracting d.txt"]
    check(lines == want, "log %r" % lines)
    formats = [d.format(dlg, 103, i) for i in range(len(want))]
    for i, line in enumerate(want):
        bold, colour = formats[i]
        if line.startswith("CRC"):
            check(bold == "1" and colour.lower() == ERROR_COLOUR, "line %d %r: %r" % (i, line, formats[i]))
        else:
            check(bold == "0" and colour == "auto", "line %d %r: %r" % (i, line, formats[i]))
    d.click(dlg, 1)
    check(p.wait() == 3, "exit code")


@case
def silent_level_2(d, folder):
    members = many_members()
    p, dest = start(folder, members, "Title=Level two\r\n", ["/S2"])
    dlg = d.must_wait("Level two", timeout=SHOWN, exe=p.exe_name)
    check(d.state(dlg, 101)[0] is False, "folder box enabled at level 2")
    check(p.wait(timeout=300) == 0, "exit code")
    check(len(extracted(dest)) == len(members), "not every member extracted")


@case
def cancel_before_install(d, folder):
    script = "Title=Cancel me\r\nText\r\n{\r\nThis <b>text</b> is shown first.\r\n}\r\n"
    p, dest = start(folder, FILES, script)
    dlg = d.must_wait("Cancel me", timeout=SHOWN, exe=p.exe_name)
    check(d.text(dlg, 103).strip() == "This text is shown first.", "viewer fallback text %r" % d.text(dlg, 103))
    d.screenshot(dlg, os.path.join(folder, "start_with_text.png"))
    d.click(dlg, "Cancel")
    check(p.wait() == 255, "exit code")
    expect_files(dest, {})


@case
def cancel_during_extraction(d, folder):
    members = many_members()
    p, dest = start(folder, members, "Title=Large\r\n")
    dlg = d.must_wait("Large", timeout=SHOWN, exe=p.exe_name)
    d.click(dlg, 1)
    eventually(lambda: "Extracting" in d.text(dlg, 103), what="the first log line")
    check(d.state(dlg, 1)[0] is False and d.state(dlg, 102)[0] is False, "Install and Browse enabled while extracting")
    d.screenshot(dlg, os.path.join(folder, "start_extracting.png"))
    d.click(dlg, "Cancel")
    check(p.wait(timeout=120) == 255, "exit code")
    n = len(extracted(dest))
    check(0 < n < len(members), "%d of %d members extracted after Cancel" % (n, len(members)))


@case
def cancel_inside_a_large_member(d, folder):
    members = {"huge.bin": bytes(512 << 20), "after.txt": b"not reached"}
    p, dest = start(folder, members, "Title=Huge\r\n")
    dlg = d.must_wait("Huge", timeout=SHOWN, exe=p.exe_name)
    d.click(dlg, 1)
    eventually(lambda: "Extracting huge.bin" in d.text(dlg, 103), what="the member's log line")
    d.click(dlg, "Cancel")
    check(p.wait(timeout=120) == 255, "exit code")
    got = extracted(dest)
    check("after.txt" not in got, "the member after the cancelled one was extracted")
    check(len(got.get("huge.bin", b"")) != len(members["huge.bin"]), "the member was extracted in full")


LICENSE_SCRIPT = ("Title=Licensed\r\nText=Behind the license\r\nLicense=Terms of use\r\n{\r\n"
                  "You agree to <b>everything</b>.\r\n}\r\n")


@case
def license_declined(d, folder):
    p, dest = start(folder, FILES, LICENSE_SCRIPT)
    lic = d.must_wait("Terms of use", timeout=SHOWN, exe=p.exe_name)
    check(d.text(lic, 101).strip() == "You agree to everything.", "license text %r" % d.text(lic, 101))
    d.screenshot(lic, os.path.join(folder, "license.png"))
    d.click(lic, "Decline")
    check(p.wait() == 255, "exit code")
    expect_files(dest, {})


@case
def license_accepted(d, folder):
    p, dest = start(folder, FILES, LICENSE_SCRIPT)
    lic = d.must_wait("Terms of use", timeout=SHOWN, exe=p.exe_name)
    d.click(lic, "Accept")
    dlg = d.must_wait("Licensed", timeout=SHOWN, exe=p.exe_name)
    check(d.text(dlg, 103).strip() == "Behind the license", "start text %r" % d.text(dlg, 103))
    d.click(dlg, 1)
    check(p.wait() == 0, "exit code")
    expect_files(dest, FILES)


@case
def introduction_without_script(d, folder):
    p, dest = start(folder, FILES, None)
    dlg = d.must_wait(CAPTION, timeout=SHOWN, exe=p.exe_name)
    text = d.text(dlg, 103)
    d.screenshot(dlg, os.path.join(folder, "start_introduction.png"))
    check("Press Install button to start extraction." in text and "Browse" in text, "introduction %r" % text)
    d.click(dlg, 1)
    check(p.wait() == 0, "exit code")
    expect_files(dest, FILES)


@case
def fatal_read_error(d, folder):
    members = {"big.bin": os.urandom(24 << 20), "after.txt": b"never reached"}
    exe = e2e.write_installer(installer_path(folder), members, "Title=Fatal\r\n",
                              compression=zipfile.ZIP_STORED)
    dest = os.path.join(folder, "dest")
    os.makedirs(dest)
    p = e2e.Program(e2e.env, e2e.env.test_program("e2e_fatal_probe.exe"), [winpath(exe)], cwd=dest, name="setup")
    time.sleep(1)  # a window search at the very start of this static program can stall under Wine
    dlg = d.must_wait("Fatal", timeout=SHOWN, exe=p.exe_name)
    d.click(dlg, 1)
    eventually(lambda: d.text(dlg, 1) == "Close", what="the Close button")
    check(d.state(dlg, 1)[0], "Close is not enabled")
    lines = log_lines(d, dlg)
    check(lines[-1] == "Read error in the file " + winpath(exe), "log %r" % lines)
    d.screenshot(dlg, os.path.join(folder, "start_fatal_close.png"))
    bold, colour = d.format(dlg, 103, len(lines) - 1)
    check(bold == "1" and colour.lower() == ERROR_COLOUR, "error line format %r" % ((bold, colour),))
    time.sleep(0.5)
    check(p.running(), "the process ended before Close was pressed")
    d.click(dlg, 1)
    check(p.wait() == 2, "exit code")
    check("big.bin" not in extracted(dest), "the member cut short stayed behind")


# Every name the module loads itself or imports that is not a known DLL of Windows (COMCTL32 comes
# through the manifest's side-by-side assembly), and oleaut32 that the HTML viewer loads. Not planted:
# shlwapi, version, uxtheme and msimg32, which Wine's own builtins import or load before the module's
# entry point (Windows takes shlwapi as a known DLL, the others are Wine's alone).
PLANTED = ("riched32.dll", "riched20.dll", "COMCTL32.DLL", "oleaut32.dll")


@case
def planted_libraries_not_loaded(d, folder):
    dll = open(e2e.env.test_program("e2e_planted_dll.dll"), "rb").read()
    for name in PLANTED:
        open(os.path.join(folder, name), "wb").write(dll)
    native_first = ";".join(n[:-4] + "=n,b" for n in PLANTED)
    saved = os.environ.get("WINEDLLOVERRIDES", "")
    os.environ["WINEDLLOVERRIDES"] = (saved + ";" if saved else "") + native_first
    try:
        # The control: loaded the plain way, every planted copy is taken from the program's folder.
        shutil.copy(e2e.env.test_program("e2e_plant_loader.exe"), folder)
        loader = e2e.Program(e2e.env, os.path.join(folder, "e2e_plant_loader.exe"), list(PLANTED), cwd=folder,
                             name="loader")
        check(loader.wait() == 0, "the control's loads failed")
        missed = [n for n in PLANTED if not os.path.exists(os.path.join(folder, n + ".loaded"))]
        check(not missed, "the control did not load the planted %s: the case would prove nothing" % missed)
        for name in PLANTED:
            os.remove(os.path.join(folder, name + ".loaded"))
        p, dest = start(folder, FILES, "Title=Planted\r\n", ["/S1"])
        check(p.wait() == 0, "exit code")
    finally:
        os.environ["WINEDLLOVERRIDES"] = saved
    expect_files(dest, FILES)
    loaded = [n for n in PLANTED if os.path.exists(os.path.join(folder, n + ".loaded"))]
    check(not loaded, "the installer loaded the planted %s" % loaded)


if __name__ == "__main__":
    e2e.main()
