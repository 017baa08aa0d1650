#!/usr/bin/env python3
"""AES-encrypted members through the module itself: installers made of the module and an archive
written by 7z (-mem=AES256) or by the hand-written AE-1/AE-2 fixture, run at silent level 1 so that
only the password question shows. The archives are appended as made (the module finds the prefix).
The password dialog's screenshot stays in the case folder."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "zip"))
import fixtures as fx  # noqa: E402
import sfx_e2e as e2e  # noqa: E402
from sfx_e2e import case, check, expect_tree  # noqa: E402

PASSWORD = "Enter password"
CAPTION = "Velkar self-extracting archive"  # the archives carry no script
SHOWN = 40000  # ms
SMALL = {"notes.txt": fx.data(30000, 5), "tiny.txt": b"hi\r\n"}


def installer(folder, archive):
    exe = os.path.join(folder, "setup.exe")
    with open(exe, "wb") as f:
        f.write(open(e2e.env.module, "rb").read() + open(os.path.join(folder, archive), "rb").read())
    return exe


def finish_after_errors(d, folder, p, expected_log):
    """The final message box of a run with errors, then the start dialog's log and Close."""
    box = d.must_wait("Error", cls="#32770", timeout=SHOWN)
    d.screenshot(box, os.path.join(folder, "final_message_box.png"))
    d.click(box, "OK")
    dlg = d.must_wait(CAPTION, timeout=SHOWN)
    d.screenshot(dlg, os.path.join(folder, "start_errors_close.png"))  # before reading selects the log
    text = d.text(dlg, 103).replace("\r\n", "\n").replace("\r", "\n")
    lines = [l for l in text.split("\n") if l]
    check(lines == expected_log, "log %r" % lines)
    d.click(dlg, 1)
    return p.wait()


def start(folder, exe, args=("/S1",)):
    dest = os.path.join(folder, "dest")
    os.makedirs(dest, exist_ok=True)
    return e2e.Program(e2e.env, exe, args, cwd=dest, name="setup", logs=folder), dest


@case
def password_typed_once_opens_every_7z_member(d, folder):
    exe = installer(folder, fx.aes_7z(folder, 256, fx.AES_PASSWORD, "a.zip", SMALL))
    p, dest = start(folder, exe)
    h = d.must_wait(PASSWORD)
    d.settext(h, 101, fx.AES_PASSWORD)
    d.screenshot(h, os.path.join(folder, "password.png"))
    d.click(h, "OK")
    check(not d.seen_while_running(p, PASSWORD), "asked again for the second member")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, SMALL)


@case
def wrong_password_typed_extracts_nothing(d, folder):
    exe = installer(folder, fx.aes_7z(folder, 128, fx.AES_PASSWORD, "a.zip", SMALL))
    p, dest = start(folder, exe)
    h = d.must_wait(PASSWORD)
    d.settext(h, 101, "not it")
    d.click(h, "OK")
    # The typed password is kept for the run: the second member is refused without a window.
    rc = finish_after_errors(d, folder, p, ["Extracting notes.txt", "Wrong password for notes.txt",
                                            "Extracting tiny.txt", "Wrong password for tiny.txt"])
    check(rc != 0, "exit code 0 for a wrong password")
    expect_tree(dest, {})


@case
def hand_written_ae1_and_ae2_by_switch(d, folder):
    archive, files = fx.aes_python(folder)
    p, dest = start(folder, installer(folder, archive), ("/S1", "/P" + fx.AES_PASSWORD))
    check(not d.seen_while_running(p, PASSWORD), "asked although /P gave the password")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, files)


@case
def tampered_member_is_a_crc_error(d, folder):
    archive = fx.aes_tampered(folder)
    p, dest = start(folder, installer(folder, archive), ("/S1", "/P" + fx.AES_PASSWORD))
    rc = finish_after_errors(d, folder, p, ["Extracting big.txt", "CRC failed in the encrypted file big.txt (wrong "
                                            "password ?)", "Extracting sub", "Extracting sub\\rand.bin",
                                            "Extracting tiny.txt"])
    check(rc == 3, "exit code %d, not that of a CRC error" % rc)
    want = dict(fx.AES_FILES)
    del want["big.txt"]
    expect_tree(dest, want)


if __name__ == "__main__":
    e2e.main()
