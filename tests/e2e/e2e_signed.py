#!/usr/bin/env python3
"""A signed installer as the module runs it: module + ZIP signed after building by osslsigncode
with a certificate made here by openssl. Unchanged, it installs silently as its script says; with
another archive whose script would show the dialog hidden inside its certificate table (the
signature stays valid) or appended after the table, it still installs the signed files silently
and nothing of the hidden archive."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zip"))
import sfx_e2e as e2e  # noqa: E402
import signing  # noqa: E402
from sfx_e2e import case, check, winpath  # noqa: E402

SIGNED_FILES = {"readme.txt": b"signed text\r\n", "docs/guide.txt": b"guide " * 1000}
HIDDEN_FILES = {"evil.txt": b"swapped"}
HARNESS = {"setup.stdout", "setup.stderr"}


def signed_installer(folder):
    signing.make_certificate(folder)
    open(os.path.join(folder, "unsigned.exe"), "wb").write(
        e2e.build_installer(SIGNED_FILES, "Silent=1\r\nTitle=Signed\r\n"))
    return signing.sign(folder, "unsigned.exe", "signed.exe")


def hidden_archive():
    return e2e.build_zip(HIDDEN_FILES, "Title=Hidden\r\n")


def install(d, folder, name, image):
    """Runs installer `name` (written from `image`) into folder/dest_<name>: silent, exit code 0 and
    exactly the signed files."""
    exe = os.path.join(folder, name)
    open(exe, "wb").write(image)
    dest = os.path.join(folder, "dest_" + name)
    os.makedirs(dest)
    p = e2e.Program(e2e.env, exe, ["/D" + winpath(dest)], cwd=dest, name="setup")
    shown = d.wait(exe=p.exe_name, timeout=3000)
    check(shown is None, "a window of %s became visible: the signed script was not the one run" % name)
    check(p.wait() == 0, "exit code of %s" % name)
    got = {k: v for k, v in e2e.read_tree(dest).items() if k not in HARNESS}
    check(got == SIGNED_FILES, "%s installed %s" % (name, sorted(got)))


@case
def signed_installer_runs_as_built(d, folder):
    signed = signed_installer(folder)
    check(signing.verifies(folder, "signed.exe"), "the test signature does not verify")
    install(d, folder, "signed_as_built.exe", signed)


@case
def archive_hidden_inside_the_certificate_table(d, folder):
    image = signing.hide_inside_table(signed_installer(folder), hidden_archive())
    open(os.path.join(folder, "inside.exe"), "wb").write(image)
    check(signing.verifies(folder, "inside.exe"), "the changed file no longer verifies: the case proves nothing")
    install(d, folder, "signed_inside.exe", image)


@case
def archive_appended_after_the_certificate_table(d, folder):
    install(d, folder, "signed_after.exe", signed_installer(folder) + hidden_archive())


if __name__ == "__main__":
    e2e.main()
