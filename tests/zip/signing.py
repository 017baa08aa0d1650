"""Signing a module for the tests as a publisher signs an installer after building it: a test
certificate made by openssl, osslsigncode to sign and verify, and the change that hides data in a
signed file without breaking its signature (inside the certificate table, its lengths enlarged)."""
import os
import struct
import subprocess


def _run(argv, cwd):
    p = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    return p.returncode, p.stdout.decode("latin-1")


def make_certificate(folder):
    """key.pem and cert.pem (self-signed, valid for two days) in `folder`."""
    rc, out = _run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem",
                    "-out", "cert.pem", "-days", "2", "-subj", "/CN=Velkar SFX test signer"], folder)
    if rc != 0:
        raise AssertionError("openssl failed: " + out[-1000:])


def sign(folder, unsigned, signed):
    """Signs the file `unsigned` into `signed` (names in `folder`) with the certificate made there."""
    rc, out = _run(["osslsigncode", "sign", "-certs", "cert.pem", "-key", "key.pem", "-n", "Velkar SFX test",
                    "-in", unsigned, "-out", signed], folder)
    if rc != 0:
        raise AssertionError("osslsigncode sign failed: " + out[-1000:])
    return open(os.path.join(folder, signed), "rb").read()


def verifies(folder, name):
    rc, _ = _run(["osslsigncode", "verify", "-CAfile", "cert.pem", "-in", name], folder)
    return rc == 0


def certificate_entry(image):
    """File offset of the certificate-table entry (data directory 4) of a PE image."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    magic = struct.unpack_from("<H", image, pe + 24)[0]
    return pe + 24 + {0x10B: 96, 0x20B: 112}[magic] + 4 * 8


def certificate_table(image):
    """(file offset, length) of the certificate table."""
    return struct.unpack_from("<II", image, certificate_entry(image))


def hide_inside_table(image, hidden):
    """`hidden` at the end of the certificate table, both length fields enlarged over it: the
    signature stays valid."""
    entry = certificate_entry(image)
    table, _ = struct.unpack_from("<II", image, entry)
    grown = hidden + b"\0" * (-len(hidden) % 8)
    out = bytearray(image + grown)
    length = len(out) - table
    struct.pack_into("<I", out, entry + 4, length)
    struct.pack_into("<I", out, table, length)
    return bytes(out)
