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
import struct
import subprocess
import sys
import zipfile

SIGNED_FILES = {"app/readme.txt": b"signed text\r\n", "app/data.bin": bytes(range(256)) * 300}
HIDDEN_FILES = {"evil.txt": b"swapped"}


def zip_bytes(files, script):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            z.writestr(name, data)
        z.comment = script
    return buf.getvalue()


def run(argv, cwd, check=True):
    p = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if check and p.returncode != 0:
        raise AssertionError("%s failed (%d): %s" % (argv[0], p.returncode, p.stdout.decode("latin-1")[-2000:]))
    return p


def certificate_entry(image):
    """File offset of the certificate-table entry (data directory 4) of a PE image."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    magic = struct.unpack_from("<H", image, pe + 24)[0]
    return pe + 24 + {0x10B: 96, 0x20B: 112}[magic] + 4 * 8


def hide_inside_table(image, hidden):
    """`hidden` at the end of the certificate table, both length fields enlarged over it."""
    entry = certificate_entry(image)
    table, _ = struct.unpack_from("<II", image, entry)
    grown = hidden + b"\0" * (-len(hidden) % 8)
    out = bytearray(image + grown)
    length = len(out) - table
    struct.pack_into("<I", out, entry + 4, length)
    struct.pack_into("<I", out, table, length)
    return bytes(out)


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
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
         "-days", "2", "-subj", "/CN=Velkar SFX test signer"], work)
    unsigned = open(module, "rb").read() + zip_bytes(SIGNED_FILES, b"Title=Signed\r\nSilent=1\r\n")
    open(os.path.join(work, "unsigned.exe"), "wb").write(unsigned)
    run(["osslsigncode", "sign", "-certs", "cert.pem", "-key", "key.pem", "-n", "Velkar SFX test",
         "-in", "unsigned.exe", "-out", "signed.exe"], work)
    signed = open(os.path.join(work, "signed.exe"), "rb").read()
    table = struct.unpack_from("<I", signed, certificate_entry(signed))[0]
    assert table >= len(unsigned), "the table does not follow the archive"

    hidden = zip_bytes(HIDDEN_FILES, b"Title=Hidden\r\nSetup=evil.txt\r\n")
    cases = [
        ("signed.exe", signed, True),
        ("inside.exe", hide_inside_table(signed, hidden), True),
        ("after.exe", signed + hidden, False),
        ("unsigned.exe", unsigned, False),
    ]
    failures = []
    for name, image, verifies in cases:
        try:
            open(os.path.join(work, name), "wb").write(image)
            if verifies:
                v = run(["osslsigncode", "verify", "-CAfile", "cert.pem", "-in", name], work, check=False)
                assert v.returncode == 0, "signature of %s does not verify: %s" % (name, v.stdout[-500:])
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
