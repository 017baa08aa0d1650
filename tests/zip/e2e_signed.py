#!/usr/bin/env python3
"""A module signed after building, end to end: the module with a ZIP appended is signed by
osslsigncode with a certificate made here by openssl, and sfxtool extracts it. The same file with
another ZIP (its own end record and script) hidden inside the certificate table, which keeps the
signature valid, or appended after it, still extracts the signed archive only.

    e2e_signed.py WORKDIR MODULE -- TOOL...

MODULE is the built sfx.exe; TOOL the command that runs sfxtool.
"""
import io
import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import signing  # noqa: E402

SIGNED_FILES = {"app/readme.txt": b"signed text\r\n", "app/data.bin": bytes(range(256)) * 300}
HIDDEN_FILES = {"evil.txt": b"swapped"}


def zip_bytes(files, script):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            z.writestr(name, data)
        z.comment = script
    return buf.getvalue()


def read_tree(root):
    found = {}
    for base, _, files in os.walk(root):
        for f in files:
            p = os.path.join(base, f)
            found[os.path.relpath(p, root).replace(os.sep, "/")] = open(p, "rb").read()
    return found


def main():
    argv = sys.argv[1:]
    split = argv.index("--")
    work, module = argv[0], argv[1]
    tool = argv[split + 1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    signing.make_certificate(work)
    unsigned = open(module, "rb").read() + zip_bytes(SIGNED_FILES, b"Title=Signed\r\nSilent=1\r\n")
    open(os.path.join(work, "unsigned.exe"), "wb").write(unsigned)
    signed = signing.sign(work, "unsigned.exe", "signed.exe")
    table = signing.certificate_table(signed)[0]
    assert table >= len(unsigned), "the table does not follow the archive"

    hidden = zip_bytes(HIDDEN_FILES, b"Title=Hidden\r\nSetup=evil.txt\r\n")
    cases = [
        ("signed.exe", signed, True),
        ("inside.exe", signing.hide_inside_table(signed, hidden), True),
        ("after.exe", signed + hidden, False),
        ("unsigned.exe", unsigned, False),
    ]
    failures = []
    for name, image, verifies in cases:
        try:
            open(os.path.join(work, name), "wb").write(image)
            if verifies:
                assert signing.verifies(work, name), "the signature of %s does not verify" % name
            out = os.path.join(work, "out_" + name)
            p = subprocess.run(tool + ["x", name, "out_" + name], cwd=work, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=300)
            assert p.returncode == 0, "%s: rc %d %s" % (name, p.returncode, p.stderr[-500:])
            got = read_tree(out)
            assert got == SIGNED_FILES, "%s extracted %s" % (name, sorted(got))
            print("ok   %s" % name)
        except AssertionError as e:
            print("FAIL %s: %s" % (name, e))
            failures.append(name)
    # Control: the hidden archive appended to the unsigned module is the one that counts there.
    open(os.path.join(work, "plain.exe"), "wb").write(unsigned + hidden)
    p = subprocess.run(tool + ["x", "plain.exe", "out_plain"], cwd=work, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=300)
    if read_tree(os.path.join(work, "out_plain")) != HIDDEN_FILES:
        print("FAIL plain.exe: the last archive of an unsigned file was not the one extracted")
        failures.append("plain.exe")
    if failures:
        print("failed: %s" % ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
