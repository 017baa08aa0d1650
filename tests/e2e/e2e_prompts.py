#!/usr/bin/env python3
"""The questions asked during extraction, through a built installer run at silent level 1 (no start
dialog on the screen, the prompts still asked): the replace question with each of its six answers
and the rename dialog, the password question answered, cancelled and bypassed by /P. The installer
runs in its destination folder (no Path in the script, no /D). Screenshots of the three dialogs
stay in the work folder."""
import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sfx_e2e as e2e  # noqa: E402
from sfx_e2e import case, check, expect_tree  # noqa: E402

REPLACE = "Confirm file replace"
RENAME = "Rename"
PASSWORD = "Enter password"
MEMBERS = {"a.txt": b"new a", "b.txt": b"new b", "c.txt": b"new c"}


EXE = "prompts_setup.exe"  # a program name of its own: windows are looked up by it


def installer(folder, members=MEMBERS, **kw):
    return e2e.write_installer(os.path.join(folder, EXE), members, "Title=Prompts\n", **kw)


def start(folder, dest, existing, members=MEMBERS, args=("/S1",), **kw):
    """Fills `dest` with the existing files and starts the installer in it."""
    os.makedirs(dest, exist_ok=True)
    for name, content in existing.items():
        with open(os.path.join(dest, name), "wb") as f:
            f.write(content)
    exe = installer(folder, members, **kw)
    return e2e.Program(e2e.env, exe, args, cwd=dest, name="setup", logs=folder)


def texts(d, h):
    return {c.id: c.text for c in d.controls(h) if c.id != -1}


def answer(d, button, expect_name=None):
    """Waits for the replace question, checks whose it is, presses `button`."""
    h = d.must_wait(REPLACE, exe=EXE)
    if expect_name is not None:
        got = d.text(h, 101)
        check(got == expect_name, "asked about %r, expected %r" % (got, expect_name))
    d.click(h, button)
    check(d.gone(h), "the replace dialog stayed open")
    return h


@case
def replace_yes_shows_both_files_and_replaces_a_read_only_file(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {"a.txt": b"old a, longer"})
    os.chmod(os.path.join(dest, "a.txt"), stat.S_IRUSR)  # read-only for Windows
    h = d.must_wait(REPLACE, exe=EXE)
    t = texts(d, h)
    check(t[101] == "a.txt", "name %r" % t[101])
    check(t[104] == "13 bytes" and t[105] == "5 bytes", "sizes %r %r" % (t[104], t[105]))
    check(t[106].startswith("modified on "), "existing time %r" % t[106])
    check(t[107] == "modified on 2/3/2001 4:05 AM", "member time (local, no zone shift) %r" % t[107])
    d.screenshot(h, os.path.join(folder, "replace.png"))
    d.click(h, "&Yes")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, MEMBERS)


@case
def replace_no_keeps_the_file(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {"a.txt": b"old a", "c.txt": b"old c"})
    answer(d, "&No", "a.txt")
    answer(d, 109, "c.txt")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, {"a.txt": b"old a", "b.txt": b"new b", "c.txt": b"old c"})


@case
def yes_to_all_asks_once(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {"a.txt": b"old a", "b.txt": b"old b", "c.txt": b"old c"})
    answer(d, "Yes to &All", "a.txt")
    check(not d.seen_while_running(p, REPLACE, exe=EXE), "asked again after Yes to All")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, MEMBERS)


@case
def no_to_all_asks_once(d, folder):
    dest = os.path.join(folder, "dest")
    old = {"a.txt": b"old a", "b.txt": b"old b", "c.txt": b"old c"}
    p = start(folder, dest, old)
    answer(d, "No to A&ll", "a.txt")
    check(not d.seen_while_running(p, REPLACE, exe=EXE), "asked again after No to All")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, old)


@case
def rename_extracts_under_the_new_name(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {"b.txt": b"old b"})
    answer(d, "&Rename", "b.txt")
    r = d.must_wait(RENAME, exe=EXE)
    t = texts(d, r)
    check(t[101] == "b.txt" and t[102] == "b.txt", "rename fields %r" % t)
    check(d.state(r, 101)[0], "present name field")
    d.settext(r, 102, "b renamed.txt")
    d.screenshot(r, os.path.join(folder, "rename.png"))
    d.click(r, "OK")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, {"a.txt": b"new a", "b.txt": b"old b", "b renamed.txt": b"new b", "c.txt": b"new c"})


@case
def rename_cancelled_asks_again(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {"b.txt": b"old b"})
    answer(d, "&Rename", "b.txt")
    r = d.must_wait(RENAME, exe=EXE)
    d.click(r, "Cancel")
    check(d.gone(r), "rename dialog stayed")
    answer(d, "&No", "b.txt")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, {"a.txt": b"new a", "b.txt": b"old b", "c.txt": b"new c"})


@case
def cancel_stops_the_extraction(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {"b.txt": b"old b"})
    answer(d, "&Cancel", "b.txt")
    check(p.wait() == 255, "exit code after Cancel")
    expect_tree(dest, {"a.txt": b"new a", "b.txt": b"old b"})


@case
def escape_is_cancel(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {"a.txt": b"old a"})
    h = d.must_wait(REPLACE, exe=EXE)
    d.close(h)  # the close box: IDCANCEL, like Escape
    check(p.wait() == 255, "exit code after the close box")
    expect_tree(dest, {"a.txt": b"old a"})


@case
def asked_over_the_disabled_start_dialog(d, folder):
    """Interactive: the question is owned by the start dialog, which cannot be used meanwhile."""
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {"a.txt": b"old a"}, args=())
    main = d.must_wait("Prompts", exe=EXE, timeout=40000)  # after the viewer's wait for its document
    d.click(main, "Install")
    h = d.must_wait(REPLACE, exe=EXE)
    check(d.owner(h) == main, "owner %s, start dialog %s" % (d.owner(h), main))
    check(not d.state(main)[0], "the start dialog (and its Cancel) stays usable under the question")
    d.screenshot(main, os.path.join(folder, "start_under_question.png"))
    d.screenshot(h, os.path.join(folder, "replace_over_start.png"))
    d.click(h, "&Yes")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, MEMBERS)


SECRET = {"p1.txt": b"first secret", "p2.txt": b"second secret"}


@case
def password_asked_once_and_kept(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {}, SECRET, password="Open sesame")
    h = d.must_wait(PASSWORD, exe=EXE)
    check(d.text(h, 102) == "p1.txt", "member name %r" % d.text(h, 102))
    d.settext(h, 101, "Open sesame")
    d.screenshot(h, os.path.join(folder, "password.png"))
    d.click(h, "OK")
    check(not d.seen_while_running(p, PASSWORD, exe=EXE), "asked again for the second member")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, SECRET)


@case
def password_cancelled_stops(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {}, SECRET, password="Open sesame")
    h = d.must_wait(PASSWORD, exe=EXE)
    d.click(h, "Cancel")
    check(not d.seen_while_running(p, PASSWORD, exe=EXE), "asked again after Cancel")
    check(p.wait() == 255, "exit code after Cancel")
    expect_tree(dest, {})


@case
def password_switch_asks_nothing(d, folder):
    dest = os.path.join(folder, "dest")
    p = start(folder, dest, {}, SECRET, password="Open sesame", args=("/S1", "/POpen sesame"))
    check(not d.seen_while_running(p, PASSWORD, exe=EXE), "asked although /P gave the password")
    check(p.wait() == 0, "exit code")
    expect_tree(dest, SECRET)


if __name__ == "__main__":
    e2e.main()
