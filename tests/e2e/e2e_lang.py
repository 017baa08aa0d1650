#!/usr/bin/env python3
"""Translated installers: the module with a translation block between it and the archive, as
`sfxtool build --lang` and `sfxtool lang-insert` place it. The shipped German translation in every
dialog (start, license, log, final message box, replace, rename, password), a size value halving
and enlarging the start dialog, and the direction value mirroring the dialogs, prompts included.
Screenshots of each stay in the case folders."""
import os
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sfx_e2e as e2e  # noqa: E402
from sfx_e2e import case, check, eventually, winpath  # noqa: E402

SHOWN = 40000  # ms: an interactive start waits for the browser's document before the fallback
FILES = {"readme.txt": b"read me\r\n", "data/table.csv": b"1,2,3\r\n" * 50}


def key(kind, context, text):
    prefix = b"s" if kind == "message" else b"$"
    return "%08x" % (zlib.crc32(prefix + context.encode("cp1252") + text.encode("cp1252")) & 0xFFFFFFFF)


def german():
    return open(os.path.join(e2e.env.source, "examples", "lang", "german.txt"), "rb").read()


def module_with(folder, block_text):
    """The module followed by the block (marker line, the text, a NUL), as a file of its own."""
    if not block_text.startswith(b"***messages***"):
        block_text = b"***messages***\r\n" + block_text
    path = os.path.join(folder, "module.exe")
    with open(path, "wb") as f:
        f.write(open(e2e.env.module, "rb").read() + block_text + b"\0")
    return path


def start(folder, block_text, members=FILES, script=None, args=(), existing=None, **kw):
    exe = os.path.join(folder, os.path.basename(folder) + ".exe")
    e2e.write_installer(exe, members, script, module=module_with(folder, block_text), **kw)
    dest = os.path.join(folder, "dest")
    os.makedirs(dest, exist_ok=True)
    for name, content in (existing or {}).items():
        with open(os.path.join(dest, name), "wb") as f:
            f.write(content)
    return e2e.Program(e2e.env, exe, ["/D" + winpath(dest)] + list(args), cwd=dest, name="setup"), dest


def texts(d, h):
    """Texts by control id; the unnumbered labels under -1 as a list."""
    found = {-1: []}
    for c in d.controls(h):
        if c.id == -1:
            found[-1].append(c.text)
        else:
            found[c.id] = c.text
    return found


def png_pixels(path):
    """(width, height, rows of RGB tuples) of the driver's PNGs (8-bit RGB or RGBA, any filter)."""
    data = open(path, "rb").read()
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], (prev[i - channels] if i >= channels else 0)
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def blue_share(rows, x0, x1):
    """Share of clearly blue pixels (the picture's gradient) in the columns x0..x1 of the middle rows."""
    band = rows[len(rows) // 4: len(rows) // 2]
    n = blue = 0
    for row in band:
        for r, g, b in row[x0:x1]:
            n += 1
            blue += b > r + 40
    return blue / max(n, 1)


@case
def german_start_license_log_and_final_box(d, folder):
    members = {"good.txt": b"fine\r\n", "bad.txt": b"damaged data " * 20, "last.txt": b"last\r\n"}
    script = "Text=Willkommen\r\nLicense=Lizenzbedingungen\r\n{\r\nSie stimmen allem zu.\r\n}\r\n"
    exe = os.path.join(folder, os.path.basename(folder) + ".exe")
    data = bytearray(e2e.build_installer(members, script, module=module_with(folder, german()),
                                         compression=zipfile.ZIP_STORED))
    pos = data.find(members["bad.txt"])
    data[pos] ^= 0x20  # one flipped byte: a CRC failure in bad.txt
    open(exe, "wb").write(data)
    dest = os.path.join(folder, "dest")
    os.makedirs(dest)
    p = e2e.Program(e2e.env, exe, ["/D" + winpath(dest)], cwd=dest, name="setup")

    lic = d.must_wait("Lizenzbedingungen", timeout=SHOWN, exe=p.exe_name)
    t = texts(d, lic)
    check(t[1] == "Annehmen" and t[2] == "Ablehnen", "license buttons %r" % t)
    d.screenshot(lic, os.path.join(folder, "license_german.png"))
    d.click(lic, 1)

    dlg = d.must_wait("Velkar selbstentpackendes Archiv", timeout=SHOWN, exe=p.exe_name)
    t = texts(d, dlg)
    check(t[1] == "Installieren" and t[2] == "Abbrechen" and t[102] == "Durch&suchen...", "start buttons %r" % t)
    check("&Zielordner" in t[-1] and "Installationsfortschritt" in t[-1], "start labels %r" % t)
    d.screenshot(dlg, os.path.join(folder, "start_german.png"))
    d.click(dlg, 1)

    box = d.must_wait("Fehler", timeout=60000, exe=p.exe_name)
    shown = " ".join(c.text for c in d.controls(box))
    check("Einige Installationsdateien sind beschädigt." in shown, "final box text %r" % shown)
    d.screenshot(box, os.path.join(folder, "final_box_german.png"))
    d.click(box, 1)
    log = d.text(dlg, 103)
    check("Entpacke good.txt" in log and "Entpacke last.txt" in log, "log %r" % log)
    check("CRC-Fehler in bad.txt" in log, "error line %r" % log)
    check(texts(d, dlg)[1] == "Schließen", "Install became %r" % texts(d, dlg)[1])
    d.screenshot(dlg, os.path.join(folder, "start_errors_german.png"))
    d.click(dlg, 1)
    check(p.wait() == 3, "exit code")


@case
def german_prompts(d, folder):
    p, dest = start(folder, german(), {"a.txt": b"new a"}, args=["/S1"], existing={"a.txt": b"old a"})
    h = d.must_wait("Ersetzen bestätigen", timeout=SHOWN, exe=p.exe_name)
    t = texts(d, h)
    check(t[108] == "&Ja" and t[109] == "&Nein" and t[110] == "&Umbenennen", "replace buttons %r" % t)
    d.screenshot(h, os.path.join(folder, "replace_german.png"))
    d.click(h, 110)
    r = d.must_wait("Umbenennen", timeout=15000, exe=p.exe_name)
    t = texts(d, r)
    check(t[2] == "Abbrechen" and "Datei umbenennen" in t[-1], "rename texts %r" % t)
    d.screenshot(r, os.path.join(folder, "rename_german.png"))
    d.click(r, 2)  # back to the question, which Cancel ends
    h = d.must_wait("Ersetzen bestätigen", timeout=15000, exe=p.exe_name)
    d.click(h, 113)
    check(p.wait() == 255, "exit code after the cancelled question")

    folder2 = os.path.join(folder, "password")
    os.makedirs(folder2)
    p, dest = start(folder2, german(), {"secret.txt": b"hidden"}, args=["/S1"], password="Sesam")
    h = d.must_wait("Kennwort eingeben", timeout=SHOWN, exe=p.exe_name)
    check("&Kennwort für die verschlüsselte Datei:" in texts(d, h)[-1], "password label %r" % texts(d, h))
    d.screenshot(h, os.path.join(folder, "password_german.png"))
    d.click(h, 2)
    check(p.wait() == 255, "exit code after the cancelled password")


def start_dialog_size(d, folder, value):
    """The start dialog's window size and its Install button's size, with `value` as size value
    (None: no block at all)."""
    block = b"" if value is None else ("%s=\"%s\"\r\n" % (key("dialog", "STARTDLG", ""), value)).encode()
    case_folder = os.path.join(folder, value.replace("*", "x") if value else "plain")
    os.makedirs(case_folder)
    p, _ = start(case_folder, block, script="Title=Scaled\r\n")
    dlg = d.must_wait("Scaled", timeout=SHOWN, exe=p.exe_name)
    size = d.screenshot(dlg, os.path.join(folder, "start_%s.png" % (value or "100").replace("*", "x")))
    button = [c for c in d.controls(dlg) if c.id == 1][0]
    d.click(dlg, 2)
    check(p.wait() == 255, "exit code after Cancel")
    return size, (button.w, button.h)


@case
def size_values_halve_and_enlarge_the_dialog(d, folder):
    (w, h), (bw, bh) = start_dialog_size(d, folder, None)
    (w2, h2), (bw2, bh2) = start_dialog_size(d, folder, "50*50")
    (w3, h3), (bw3, bh3) = start_dialog_size(d, folder, "120*110")
    check(abs(bw2 - (bw + 1) // 2) <= 1 and abs(bh2 - (bh + 1) // 2) <= 1,
          "Install button %dx%d at 50*50, %dx%d unscaled" % (bw2, bh2, bw, bh))
    check(abs(bw3 - (bw + 1) * 120 // 100) <= 1 and abs(bh3 - (bh + 1) * 110 // 100) <= 1,
          "Install button %dx%d at 120*110, %dx%d unscaled" % (bw3, bh3, bw, bh))
    check(w2 < w * 0.6 and h2 < h * 0.7, "dialog %dx%d at 50*50, %dx%d unscaled" % (w2, h2, w, h))
    check(w3 > w * 1.15 and h3 > h * 1.05, "dialog %dx%d at 120*110, %dx%d unscaled" % (w3, h3, w, h))


@case
def direction_value_mirrors_every_dialog(d, folder):
    block = ("%s=\"RTL\"\r\n" % key("dialog", "LTR", "LTR")).encode()
    script = "Title=Mirrored\r\nLicense=Mirrored terms\r\n{\r\nRead from the right.\r\n}\r\n"
    p, dest = start(folder, block, {"a.txt": b"new"}, script=script, existing={"a.txt": b"old"})
    lic = d.must_wait("Mirrored terms", timeout=SHOWN, exe=p.exe_name)
    d.screenshot(lic, os.path.join(folder, "license_rtl.png"))
    check(d.mirrored(lic), "the license dialog is laid out left to right")
    d.click(lic, 1)
    dlg = d.must_wait("Mirrored", timeout=SHOWN, exe=p.exe_name)
    shot = os.path.join(folder, "start_rtl.png")
    d.screenshot(dlg, shot)
    width, _, rows = png_pixels(shot)
    # The picture stands at the left of an unmirrored dialog; mirrored, it is at the right.
    check(blue_share(rows, width - width // 5, width) > 0.5 > blue_share(rows, 0, width // 5),
          "the start dialog's picture is not at the right")
    d.click(dlg, 1)
    h = d.must_wait("Confirm file replace", timeout=60000, exe=p.exe_name)
    d.screenshot(h, os.path.join(folder, "replace_rtl.png"))
    check(d.mirrored(dlg) and d.mirrored(h), "a dialog is laid out left to right")
    d.click(h, 113)
    check(p.wait() == 255, "exit code after Cancel")


@case
def without_a_block_nothing_is_mirrored_or_translated(d, folder):
    p, dest = start(folder, b"", {"a.txt": b"new"}, script="Title=Plain\r\n", existing={"a.txt": b"old"})
    dlg = d.must_wait("Plain", timeout=SHOWN, exe=p.exe_name)
    check(not d.mirrored(dlg) and texts(d, dlg)[1] == "Install", "start dialog changed without a block")
    d.click(dlg, 1)
    h = d.must_wait("Confirm file replace", timeout=60000, exe=p.exe_name)
    check(not d.mirrored(h) and texts(d, h)[108] == "&Yes", "replace dialog changed without a block")
    d.click(h, 113)
    check(p.wait() == 255, "exit code after Cancel")


if __name__ == "__main__":
    e2e.main()
