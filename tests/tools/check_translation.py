#!/usr/bin/env python3
"""A translation file against a module: every key in the file is one the module looks up (in the
block `sfxtool lang-template MODULE` prints), none is written twice, and every text of the template
is translated. Usage: check_translation.py SFXTOOL MODULE TRANSLATION"""
import re
import subprocess
import sys

LINE = re.compile(r'^([0-9a-f]{8})="(.*)"\s*$')


def keys(text):
    found = []
    for line in text.splitlines():
        m = LINE.match(line)
        if m:
            found.append(m.group(1))
    return found


def main():
    tool, module, translation = sys.argv[1:4]
    template = subprocess.run([tool, "lang-template", module], check=True, capture_output=True).stdout.decode("cp1252")
    known = keys(template)
    given = keys(open(translation, "rb").read().decode("cp1252"))
    problems = []
    if len(known) < 60:
        problems.append("the template lists only %d texts" % len(known))
    unknown = sorted(set(given) - set(known))
    if unknown:
        problems.append("keys the module never looks up: " + ", ".join(unknown))
    twice = sorted({k for k in given if given.count(k) > 1})
    if twice:
        problems.append("keys given twice (the first wins): " + ", ".join(twice))
    missing = sorted(set(known) - set(given))
    if missing:
        problems.append("texts left untranslated: " + ", ".join(missing))
    for p in problems:
        print(p)
    print("%d keys in the translation, %d in the module's template" % (len(given), len(known)))
    sys.exit(1 if problems else 0)


main()
