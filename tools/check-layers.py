#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a layer it may not see.

The layers point one way (DEVELOPERS.md, "Layers"): each entry below names what a layer may
include besides itself. A value ending in ".h" is one header, anything else a whole layer.
Usage: check-layers.py [source root]; prints every offending include and exits 1 on any.
"""
import os
import re
import sys

ALLOWED = {
    "app": {"ui", "script", "zip", "codec", "platform", "res"},
    "ui": {"script", "zip", "codec", "platform", "res"},
    "script": {"platform", "res", "zip/zip_format.h"},
    "zip": {"codec", "platform", "res"},
    "codec": {"platform/mem.h", "platform/str.h", "platform/wstr.h", "platform/chars.h"},
    "platform": set(),
    "res": set(),
}

# Known exceptions, one include each, to be removed by the change that mends them.
EXCEPTIONS = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed(layer, header):
    target = header.split("/", 1)[0] if "/" in header else layer
    if target == layer:
        return True
    rules = ALLOWED.get(layer, set())
    return target in rules or header in rules


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    bad = []
    seen = 0
    for layer in sorted(os.listdir(root)):
        folder = os.path.join(root, layer)
        if not os.path.isdir(folder):
            continue
        if layer not in ALLOWED:
            bad.append(f"{layer}/: a folder that is no known layer")
            continue
        for dirpath, _, names in os.walk(folder):
            for name in sorted(names):
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        seen += 1
                        header = m.group(1)
                        if (rel, header) in EXCEPTIONS or allowed(layer, header):
                            continue
                        bad.append(f"{rel}:{number}: {layer}/ may not include \"{header}\"")
    for line in bad:
        print(line)
    if seen == 0:
        print("no #include lines found: wrong source root?")
        return 1
    print(f"{seen} includes checked, {len(bad)} against the layers")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
