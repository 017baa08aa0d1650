#!/usr/bin/env python3
"""The window driver proven on a program of its own (driver_target.exe) before the installer
flows rely on it: finding windows, listing and reading controls, setting text, pressing buttons,
enabled state, rich edit line formats and a screenshot that is not black."""
import os
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sfx_e2e as e2e  # noqa: E402
from sfx_e2e import case, check  # noqa: E402


def target(folder, *args):
    return e2e.Program(e2e.env, e2e.env.test_program("e2e_driver_target.exe"), args, cwd=folder, name="target")


def png_pixels(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB PNG without filters (windriver's own)."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        check(zlib.crc32(kind + body) == struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])[0], "chunk CRC")
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * 3 + 1
    check(len(raw) == stride * height, "image size")
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


@case
def message_box_found_read_and_answered(d, folder):
    p = target(folder, "box")
    box = d.must_wait("Driver box", cls="#32770", exe="e2e_driver_target.exe")
    texts = [c.text for c in d.controls(box)]
    check("Driver box text" in texts, "message text not read: %r" % texts)
    check(d.wait("Driver box", exe="other.exe", timeout=300) is None, "matched a window of another program")
    d.click(box, "Cancel")
    check(d.gone(box), "box still open")
    check(p.wait() == 2, "the box did not answer IDCANCEL")


@case
def dialog_controls_text_state_and_buttons(d, folder):
    p = target(folder)
    dlg = d.must_wait("Driver target", cls="#32770")
    ctrls = d.controls(dlg)
    ids = [c.id for c in ctrls]
    check(ids[:5] == [101, 104, 103, 1, 2], "template order: %r" % ctrls)
    label = ctrls[1]
    check(label.cls == "Static" and label.text == "Label text", repr(label))
    check(label.w > 100 and label.h > 5, "rectangle %r" % ((label.x, label.y, label.w, label.h),))
    check(d.text(dlg) == "Driver target", "caption")
    check(d.owner(dlg) == "0x0", "owner of a dialog without one: %s" % d.owner(dlg))
    check(d.text(dlg, 101) == "initial", "edit text")
    check(d.state(dlg, "&Disabled") == (False, True), "disabled button state")
    check(d.state(dlg, "press me") == (True, True), "enabled button found by its text")
    d.settext(dlg, 101, "typed by the driver")
    check(d.run("click", dlg, "&Disabled", check=False)[0] == 1, "a disabled button was pressed")
    time.sleep(0.3)
    check(p.running(), "the disabled button ended the dialog")
    d.click(dlg, 1)
    check(p.wait() == 1, "OK did not end the dialog with 1")
    check(p.stdout().strip() == "typed by the driver", "text read back by the program: %r" % p.stdout())


@case
def rich_edit_lines_and_formats(d, folder):
    p = target(folder)
    dlg = d.must_wait("Driver target")
    lines = d.text(dlg, 105).replace("\r\n", "\n").replace("\r", "\n").split("\n")
    check(lines[:3] == ["Extracting a.txt", "CRC failed in a.txt", "Extracting b.txt"], "lines %r" % lines)
    check(d.format(dlg, 105, 0) == ("0", "auto"), "normal line %r" % (d.format(dlg, 105, 0),))
    check(d.format(dlg, 105, 1) == ("1", "a00000"), "error line %r" % (d.format(dlg, 105, 1),))
    check(d.format(dlg, 105, 2) == ("0", "auto"), "line after the error %r" % (d.format(dlg, 105, 2),))
    d.command(dlg, 2)
    check(p.wait() == 2, "Cancel by command")


@case
def screenshot_shows_the_dialog(d, folder):
    p = target(folder)
    dlg = d.must_wait("Driver target")
    path = os.path.join(folder, "driver_target.png")
    w, h = d.screenshot(dlg, path)
    pw, ph, rows = png_pixels(path)
    check((pw, ph) == (w, h) and w > 200 and h > 150, "size %dx%d" % (pw, ph))
    colours = set()
    for row in rows[::4]:
        for x in range(0, len(row), 12):
            colours.add(row[x:x + 3])
    dark = sum(1 for c in colours if max(c) < 40)
    check(len(colours) >= 4, "flat picture: %d colours" % len(colours))
    check(dark < len(colours), "black picture")
    d.close(dlg)
    check(p.wait() == 2, "WM_CLOSE ends like Cancel")


if __name__ == "__main__":
    e2e.main()
