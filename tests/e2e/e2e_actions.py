#!/usr/bin/env python3
"""The installer actions through built installers: Setup and Presetup programs (arg_recorder.exe
records what it saw), the remembered destination in the registry, temporary mode with its
question and a folder prepared in advance, and the elevated restart with its exit code."""
import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sfx_e2e as e2e  # noqa: E402
from sfx_e2e import case, check, winpath  # noqa: E402

IDOK, IDYES, IDNO = 1, 6, 7


def recorder():
    return open(e2e.env.test_program("arg_recorder.exe"), "rb").read()


def read_record(path, timeout=20.0):
    e2e.eventually(lambda: os.path.exists(path), timeout=timeout, what=path)
    record = {}
    for line in open(path, encoding="cp1252").read().splitlines():
        key, _, value = line.partition("=")
        record[key] = value
    return record


def arguments(cmd):
    """The command line after the program's own path, as the shell put it together."""
    if cmd.startswith('"'):
        return cmd[cmd.index('"', 1) + 1:]
    return cmd[cmd.find(" "):] if " " in cmd else ""


def prefix_path(windows_path):
    """The host path of a C: path inside the Wine prefix, matching each component without case."""
    prefix = os.environ.get("WINEPREFIX", os.path.join(e2e.env.source, "build", "wine", "prefix"))
    check(windows_path[:3].upper() == "C:\\", "not on C: " + windows_path)
    path = os.path.join(prefix, "drive_c")
    for part in [p for p in windows_path[3:].split("\\") if p]:
        names = {n.lower(): n for n in os.listdir(path)} if os.path.isdir(path) else {}
        path = os.path.join(path, names.get(part.lower(), part))
    return path


def windows_of(d, exe):
    """(hwnd, pid, class) of the top-level windows of `exe`; lines the listing breaks are skipped."""
    found = []
    for line in d.run("list")[1].split("\n"):
        f = line.split()
        if len(f) >= 4 and line.rstrip().endswith(" " + exe):
            try:
                found.append((f[0], int(f[1]), f[3]))
            except ValueError:
                pass
    return found


def reg(*args):
    """`wine reg ...`: its output."""
    q = subprocess.run([e2e.env.wine_run, "reg"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       stdin=subprocess.DEVNULL)
    return q.stdout.decode("cp1252", "replace")


# A name of its own: the other end-to-end scripts run at the same time in the same prefix and find
# their windows by program name.
EXE = "actions_setup.exe"
START_CAPTION = "Velkar self-extracting archive"  # the start dialog without a Title command


def installer(folder, members, script):
    return e2e.write_installer(os.path.join(folder, EXE), members, script)


def start(folder, *args):
    return e2e.Program(e2e.env, os.path.join(folder, EXE), args, cwd=folder, name="installer")


class Environment:
    """Variables for the programs of one case, removed again afterwards."""

    def __init__(self, **values):
        self.values = values

    def __enter__(self):
        os.environ.update(self.values)

    def __exit__(self, *exc):
        for k in self.values:
            os.environ.pop(k, None)


@case
def setup_and_presetup_see_their_parameters_folder_and_variables(d, folder):
    dest = os.path.join(folder, "dest")
    os.makedirs(dest)
    open(os.path.join(dest, "pre.exe"), "wb").write(recorder())  # Presetup runs before extraction
    path = installer(folder, {"rec.exe": recorder(), "a.txt": b"a"},
                     'Presetup=pre.exe /pre "a b"\r\nSetup=rec.exe/S -x\r\n')
    records = os.path.join(folder, "records")
    os.makedirs(records)
    with Environment(SFX_RECORD=winpath(records) + "\\"):
        rc = start(folder, "/S", "-d" + winpath(dest)).wait()
        check(rc == 0, "exit code %d" % rc)
        pre = read_record(os.path.join(records, "pre.txt"))
        setup = read_record(os.path.join(records, "rec.txt"))
    check(arguments(pre["cmd"]) == ' /pre "a b"', "Presetup parameters %r" % pre["cmd"])
    check(arguments(setup["cmd"]) == " /S -x", "Setup split before the slash %r" % setup["cmd"])
    for r in (pre, setup):
        check(r["cwd"].lower() == winpath(dest).lower(), "current folder %r" % r["cwd"])
        check(r["sfxname"].lower() == winpath(path).lower(), "sfxname %r" % r["sfxname"])
        check(r["sfxcmd"].endswith("/S -d" + winpath(dest)) and EXE in r["sfxcmd"],
              "sfxcmd %r" % r["sfxcmd"])
    e2e.expect_tree(dest, {"a.txt": b"a", "rec.exe": None, "pre.exe": None})

    # /SP replaces the Setup parameters only (into a fresh folder: nothing to ask about).
    for name in ("pre.txt", "rec.txt"):
        os.remove(os.path.join(records, name))
    dest = os.path.join(folder, "dest2")
    os.makedirs(dest)
    open(os.path.join(dest, "pre.exe"), "wb").write(recorder())
    with Environment(SFX_RECORD=winpath(records) + "\\"):
        rc = start(folder, "/S", "-d" + winpath(dest), "/SP-q z").wait()
        check(rc == 0, "exit code %d" % rc)
        pre = read_record(os.path.join(records, "pre.txt"))
        setup = read_record(os.path.join(records, "rec.txt"))
    check(arguments(pre["cmd"]) == ' /pre "a b"', "Presetup kept its own %r" % pre["cmd"])
    check(arguments(setup["cmd"]) == " -q z", "Setup got /SP %r" % setup["cmd"])


@case
def setup_is_left_out_after_an_error(d, folder):
    data = b"GOOD DATA " * 20
    blob = e2e.build_installer({"rec.exe": recorder(), "bad.txt": data}, "Setup=rec.exe /after\r\n",
                               compression=zipfile.ZIP_STORED)
    at = blob.rindex(data)
    blob = blob[:at] + b"BAD" + blob[at + 3:]  # the stored data no longer match their CRC
    open(os.path.join(folder, EXE), "wb").write(blob)
    dest = os.path.join(folder, "dest")
    record = os.path.join(folder, "rec.txt")
    with Environment(SFX_RECORD=winpath(record)):
        p = start(folder, "/S", "-d" + winpath(dest))
        box = d.must_wait("Error", cls="#32770", exe=EXE)
        d.click(box, IDOK)
        dlg = d.must_wait(START_CAPTION, cls="#32770", exe=EXE)
        d.click(dlg, IDOK)  # "Close"
        rc = p.wait()
    check(rc != 0, "exit code 0 after a CRC error")
    check(os.path.exists(os.path.join(dest, "rec.exe")), "the good member was not extracted")
    time.sleep(2)  # a Setup program would have been started before the process ended
    check(not os.path.exists(record), "Setup ran after an error")


@case
def save_path_remembers_the_chosen_folder_by_the_scripts_path(d, folder):
    app = winpath(os.path.join(folder, "App"))
    other = winpath(os.path.join(folder, "Other"))
    installer(folder, {"a.txt": b"a"}, "Path=%s\r\nSavePath\r\n" % app)
    name = app.replace(":", "%").replace("\\", "%").replace("/", "%")
    reg("delete", "HKCU\\Software\\Velkar SFX", "/v", name, "/f")  # from an earlier run
    p = start(folder)
    dlg = d.must_wait(START_CAPTION, cls="#32770", exe=EXE)
    check(d.text(dlg, 101) == app, "folder box %r" % d.text(dlg, 101))
    d.settext(dlg, 101, other)
    d.click(dlg, IDOK)
    check(p.wait() == 0, "first run")
    e2e.expect_tree(os.path.join(folder, "Other"), {"a.txt": b"a"})
    out = reg("query", "HKCU\\Software\\Velkar SFX", "/v", name)
    check(name in out and "REG_SZ" in out and other in out, "reg query: %r" % out)

    # The next run offers the remembered folder.
    p = start(folder)
    dlg = d.must_wait(START_CAPTION, cls="#32770", exe=EXE)
    check(d.text(dlg, 101) == other, "remembered folder not shown: %r" % d.text(dlg, 101))
    d.screenshot(dlg, os.path.join(folder, "remembered.png"))
    d.click(dlg, 2)
    check(p.wait() == 255, "cancelled run")


def temp_installer(folder):
    installer(folder, {"rec.exe": recorder(), "data.txt": b"d"},
              "TempMode=Install now?\\nIt takes a moment.,My Installer\r\nSetup=rec.exe /t\r\n")


def question_and_prepared_name(d):
    box = d.must_wait("My Installer", cls="#32770", exe=EXE)
    texts = [c.text for c in d.controls(box)]
    check("Install now?\nIt takes a moment." in [t.replace("\r\n", "\n") for t in texts], "question %r" % texts)
    starts = [w for w in windows_of(d, EXE) if w[2] == "#32770" and w[0] != box]
    check(len(starts) == 1, "start dialog: %r" % starts)
    return box, d.text(starts[0][0], 101)


@case
def temp_mode_uses_a_fresh_folder_when_the_name_was_taken(d, folder):
    temp_installer(folder)
    record = os.path.join(folder, "rec.txt")
    with Environment(SFX_RECORD=winpath(record), SFX_RECORD_SLEEP="1000"):
        p = start(folder)
        box, prepared = question_and_prepared_name(d)
        check("\\KivSFX" in prepared, "prepared name %r" % prepared)
        d.screenshot(box, os.path.join(folder, "question.png"))
        # Someone makes the named folder before Install.
        taken = prefix_path(prepared)
        os.makedirs(taken)
        open(os.path.join(taken, "planted.txt"), "w").write("theirs")
        try:
            d.click(box, IDYES)
            rc = p.wait()
            seen = read_record(record)
        finally:
            planted = os.path.exists(os.path.join(taken, "planted.txt"))
            left = sorted(os.listdir(taken))
            shutil.rmtree(taken, ignore_errors=True)
    check(rc == 0, "exit code %d" % rc)
    check(seen["cwd"].lower() != prepared.lower() and "\\KivSFX" in seen["cwd"], "Setup ran in %r" % seen["cwd"])
    check(not os.path.exists(prefix_path(seen["cwd"])), "the folder of the installation was not removed")
    check(planted and left == ["planted.txt"], "the prepared folder was touched: %r" % left)


@case
def temp_mode_no_ends_with_255_and_makes_nothing(d, folder):
    temp_installer(folder)
    record = os.path.join(folder, "rec.txt")
    with Environment(SFX_RECORD=winpath(record)):
        p = start(folder)
        box, prepared = question_and_prepared_name(d)
        d.click(box, IDNO)
        rc = p.wait()
    check(rc == 255, "exit code %d" % rc)
    check(not os.path.exists(prefix_path(prepared)), "the temporary folder was made")
    check(not os.path.exists(record), "Setup ran")


@case
def denied_destination_restarts_elevated_and_ends_with_its_code(d, folder):
    # Under Wine every process is an administrator: a folder below an existing file cannot be
    # made, the first instance restarts itself with -el, and the second one (which cannot use it
    # either) says so and ends with 1, which the first instance passes on.
    open(os.path.join(folder, "file"), "w").write("x")
    dest = winpath(os.path.join(folder, "file", "App"))
    installer(folder, {"a.txt": b"a"}, "Path=%s\r\n" % dest)
    p = start(folder, "/S2", "/PPass")
    box = d.must_wait("Error", cls="#32770", exe=EXE)
    try:
        texts = [c.text.replace("\r\n", "\n") for c in d.controls(box)]
        box_pid = [w[1] for w in windows_of(d, EXE) if w[0] == box]
        dialogs = [w for w in windows_of(d, EXE) if w[2] == "#32770" and w[0] != box]
        check(p.running(), "the first instance did not wait for the second")
        d.screenshot(box, os.path.join(folder, "not_accessible.png"))
    finally:
        d.click(box, IDOK)
    check('"%s"\nfolder is not accessible' % dest in texts, "message %r" % texts)
    # The box belongs to the second instance: the first one's dialog has ended, and the second
    # one's own dialog (silent level 2 from -s2) is the box's owner.
    check(len(box_pid) == 1 and all(w[1] == box_pid[0] for w in dialogs), "windows %r %r" % (box_pid, dialogs))
    rc = p.wait()
    check(rc == 1, "exit code %d: the elevated instance's 1 was not passed on" % rc)


@case
def elevated_switch_reports_at_once(d, folder):
    open(os.path.join(folder, "file"), "w").write("x")
    dest = winpath(os.path.join(folder, "file", "App"))
    installer(folder, {"a.txt": b"a"}, "")
    p = start(folder, "/EL", "/S2", "-d" + dest)
    box = d.must_wait("Error", cls="#32770", exe=EXE)
    pids = {w[1] for w in windows_of(d, EXE)}
    d.click(box, IDOK)
    check(p.wait() == 1, "exit code")
    check(len(pids) == 1, "a second instance: %r" % pids)


if __name__ == "__main__":
    e2e.main()
