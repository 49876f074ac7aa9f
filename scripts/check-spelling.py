#!/usr/bin/env python3
"""Checks the spelling of the words the code spells more than one way.

scripts/spelling-allowlist.txt names word families: a pattern that finds the word however it is
spelled, the spellings that are always fine, and the identifiers that keep an inherited spelling
(because the wire, the content tables or stored files fix them, or because nobody has renamed them
yet; docs/glossary.md says which). Every other spelling the pattern finds fails the check, so an
inherited spelling passes and a new identifier spelled another way does not.

Usage: scripts/check-spelling.py [--allowlist FILE] [ROOT]
Exit 0: clean, 1: unknown spellings, 2: unreadable allowlist.
"""
import os
import re
import sys

SCANNED = ("src", "server", "apps", "tests", "bench", "fuzz", "content")
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".json", ".md", ".txt", ".cmake", ".sh", ".py")
TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


class Family:
    def __init__(self, name, pattern):
        self.name = name
        self.pattern = re.compile(pattern)
        self.correct = set()
        self.keep = set()


def read_allowlist(path):
    families = []
    for number, line in enumerate(open(path), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        word, _, rest = line.partition(" ")
        if word == "family":
            name, _, pattern = rest.strip().partition(" ")
            if not pattern:
                raise ValueError(f"{path}:{number}: family needs a name and a pattern")
            families.append(Family(name, pattern.strip()))
        elif word in ("correct", "keep") and families:
            getattr(families[-1], word).update(rest.split())
        else:
            raise ValueError(f"{path}:{number}: expected family, correct or keep")
    return families


def files(root, skip):
    for top in SCANNED:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            # The checks' own tests spell the words wrong on purpose.
            dirnames[:] = sorted(d for d in dirnames if d != "fixtures" and
                                 os.path.relpath(os.path.join(dirpath, d), root) != os.path.join("tests", "scripts"))
            for f in sorted(filenames):
                path = os.path.join(dirpath, f)
                if (f.endswith(EXTENSIONS) or f == "CMakeLists.txt") and os.path.abspath(path) not in skip:
                    yield path


def line_of(path, token):
    with open(path, errors="replace") as text:
        for number, line in enumerate(text, 1):
            if token in TOKEN.findall(line):
                return number
    return 0


def check(root, families, skip):
    first_seen = {}
    for path in files(root, skip):
        with open(path, errors="replace") as text:
            content = text.read()
        for token in set(TOKEN.findall(content)) - first_seen.keys():
            first_seen[token] = path
    problems = []
    anyword = re.compile("|".join(f.pattern.pattern for f in families)) if families else None
    for token, path in sorted(first_seen.items(), key=lambda item: (item[1], item[0])):
        if anyword is None or not anyword.search(token):
            continue
        for family in families:
            for match in family.pattern.finditer(token):
                if match.group(0) not in family.correct and token not in family.keep:
                    where = f"{os.path.relpath(path, root)}:{line_of(path, token)}"
                    problems.append(f"{where}: {token}: \"{match.group(0)}\" is not a known spelling of "
                                    f"{family.name} (write {' or '.join(sorted(family.correct))})")
                    break
    return problems


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    allowlist = os.path.join(here, "spelling-allowlist.txt")
    args = list(argv)
    if args[:1] == ["--allowlist"] and len(args) > 1:
        allowlist = os.path.abspath(args[1])
        args = args[2:]
    root = os.path.abspath(args[0] if args else os.path.join(here, ".."))
    try:
        families = read_allowlist(allowlist)
    except (OSError, ValueError, re.error) as e:
        print(f"check-spelling: {e}", file=sys.stderr)
        return 2
    problems = check(root, families, {allowlist})
    for p in problems:
        print(f"check-spelling: {p}")
    if problems:
        print(f"check-spelling: {len(problems)} unknown spelling(s); fix them, or, when the wire or the content "
              "fixes the name, add it to a keep line of scripts/spelling-allowlist.txt (and docs/glossary.md)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
