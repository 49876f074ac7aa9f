#!/usr/bin/env python3
"""Checks that the code keeps the layers the build declares.

The root CMakeLists.txt lists the library directories lowest layer first (KESTREL_LIBRARY_DIRS);
each directory declares its target and dependencies with kestrel_library(NAME ... DEPS ...).
This script fails when
  - a library declares a dependency on a library listed after it (order),
  - a file includes a header of another library that is not a declared dependency, directly or
    through the declared dependencies of those (an include reaching up or sideways),
  - a library declares a kestrel dependency none of its files includes (the declaration lies),
  - a library includes a third-party header (<SDL.h>, <enet/enet.h>, <sqlite3.h>, ...) without
    declaring that package itself, so game code never reaches SDL, sockets or SQL through a
    neighbour,
  - a rule the order cannot say is broken: the libraries under server/ may use of src/ only
    KESTREL_SERVER_SHARED_DIRS, and no library may use KESTREL_PROGRAM_ONLY_DIRS (both set in the
    root CMakeLists.txt next to the list).
Tests (tests/**) and programs (apps/*, bench/) are checked the same way against what they link, with
third-party headers allowed through their dependencies. Headers of tests/support are followed into
the tests that include them.

Adding a library: one line in KESTREL_LIBRARY_DIRS (and its own CMakeLists.txt).
Usage: scripts/check-layers.py [ROOT]   (exit 0: clean, 1: violations, 2: the build files are unreadable)
"""
import os
import re
import sys

# Third-party headers and the packages that provide them.
PACKAGES = [
    (re.compile(r"^SDL_ttf\.h$"), "SDL2_ttf::SDL2_ttf"),
    (re.compile(r"^SDL_mixer\.h$"), "SDL2_mixer::SDL2_mixer"),
    (re.compile(r"^SDL[^/]*\.h$"), "SDL2::SDL2"),
    (re.compile(r"^enet/"), "PkgConfig::ENET"),
    (re.compile(r"^sqlite3\.h$"), "SQLite::SQLite3"),
    (re.compile(r"^libpq-fe\.h$"), "PostgreSQL::PostgreSQL"),
    (re.compile(r"^httplib\.h$"), "PkgConfig::HTTPLIB"),
    (re.compile(r"^sodium(\.h|/)"), "PkgConfig::SODIUM"),
    (re.compile(r"^box2d/"), "box2d::box2d"),
    (re.compile(r"^stb_"), "PkgConfig::STB"),
    (re.compile(r"^CLI/"), "CLI11::CLI11"),
    (re.compile(r"^benchmark/"), "benchmark::benchmark"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")


class BuildError(Exception):
    pass


def strip_comments(text):
    return re.sub(r"#[^\n]*", "", text)


def calls(text, name):
    """Argument lists of every call of the CMake command `name` in text."""
    return [m.group(1).split() for m in re.finditer(r"\b" + name + r"\s*\(([^)]*)\)", strip_comments(text))]


def root_list(root, name, required=True):
    path = os.path.join(root, "CMakeLists.txt")
    text = strip_comments(open(path).read())
    m = re.search(r"set\s*\(\s*" + name + r"\s+([^)]*)\)", text)
    if not m:
        if required:
            raise BuildError(f"{path}: no set({name} ...)")
        return []
    return m.group(1).split()


class Unit:
    """A directory of sources and what its targets may use."""

    def __init__(self, directory, kind):
        self.dir = directory
        self.kind = kind  # "library", "tests" or "program"
        self.targets = []
        self.deps = []  # declared dependencies of the directory's targets, in order


def parse_unit(root, directory, kind):
    path = os.path.join(root, directory, "CMakeLists.txt")
    if not os.path.isfile(path):
        raise BuildError(f"{directory}: listed but has no CMakeLists.txt")
    text = open(path).read()
    unit = Unit(directory, kind)
    if kind == "library":
        found = calls(text, "kestrel_library")
        if len(found) != 1:
            raise BuildError(f"{directory}/CMakeLists.txt: expected one kestrel_library(NAME ... DEPS ...)")
        args = found[0]
        if len(args) < 2 or args[0] != "NAME":
            raise BuildError(f"{directory}/CMakeLists.txt: kestrel_library needs NAME first")
        unit.targets = [args[1]]
        unit.deps = args[3:] if len(args) > 2 and args[2] == "DEPS" else []
        if any("$" in d for d in unit.deps):
            raise BuildError(f"{directory}/CMakeLists.txt: write the DEPS out, without variables")
        return unit
    for args in calls(text, "kestrel_tests"):
        if len(args) >= 2 and args[0] == "NAME":
            unit.targets.append(args[1])
            unit.deps += args[3:]
    for command in ("add_executable", "add_library"):
        for args in calls(text, command):
            unit.targets.append(args[0])
    for args in calls(text, "target_link_libraries"):
        if args and args[0] in unit.targets:
            unit.deps += [a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE")]
    return unit


def sources(root, directory, skip_dirs, recursive):
    base = os.path.join(root, directory)
    for dirpath, dirnames, filenames in os.walk(base):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if recursive and os.path.join(rel, d) not in skip_dirs and d != "fixtures"]
        for f in sorted(filenames):
            if f.endswith(SOURCE_EXT):
                yield os.path.join(rel, f)


def owner_of(path, dirs):
    best = None
    for d in dirs:
        if path.startswith(d + "/") and (best is None or len(d) > len(best)):
            best = d
    return best


def check(root):
    lib_dirs = root_list(root, "KESTREL_LIBRARY_DIRS")
    server_may_use = root_list(root, "KESTREL_SERVER_SHARED_DIRS", required=False)
    program_only = root_list(root, "KESTREL_PROGRAM_ONLY_DIRS", required=False)
    for d in server_may_use + program_only:
        if d not in lib_dirs:
            raise BuildError(f"CMakeLists.txt: {d} is named in a rule but not in KESTREL_LIBRARY_DIRS")
    errors = []
    units = {d: parse_unit(root, d, "library") for d in lib_dirs}
    target_dir = {}
    for d in lib_dirs:
        target_dir[units[d].targets[0]] = d
    position = {d: i for i, d in enumerate(lib_dirs)}

    # Tests and programs: every CMakeLists.txt under tests/ and apps/ that makes a target.
    others = []
    for top, kind in (("tests", "tests"), ("apps", "program"), ("bench", "program")):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if d != "fixtures")
            if "CMakeLists.txt" in filenames:
                unit = parse_unit(root, os.path.relpath(dirpath, root), kind)
                if unit.targets:
                    others.append(unit)
                    for t in unit.targets:
                        target_dir.setdefault(t, unit.dir)

    # Declared dependencies: only known targets, and for libraries only those listed earlier.
    for d in lib_dirs:
        for dep in units[d].deps:
            if dep.startswith("kestrel_") and dep != "kestrel_options":
                if dep not in target_dir or target_dir[dep] not in units:
                    errors.append(f"{d}: depends on {dep}, which is not a library of KESTREL_LIBRARY_DIRS")
                elif position[target_dir[dep]] >= position[d]:
                    errors.append(f"{d}: depends on {dep} ({target_dir[dep]}), which is not listed before it")

    def closure(deps):
        seen, todo = set(), list(deps)
        while todo:
            dep = todo.pop()
            if dep in seen:
                continue
            seen.add(dep)
            d = target_dir.get(dep)
            if d in units:
                todo += units[d].deps
            else:
                for u in others:
                    if dep in u.targets:
                        todo += u.deps
        return seen

    all_dirs = list(lib_dirs) + [u.dir for u in others] + ["tests/support"]
    header_cache = {}

    def includes(path):
        if path not in header_cache:
            text = open(os.path.join(root, path), errors="replace").read()
            header_cache[path] = [(m.start(), m.group(1), m.group(2)) for m in INCLUDE.finditer(text)]
        return header_cache[path]

    def resolve(path, name):
        for base in (os.path.dirname(path), "src", "", "tests"):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(os.path.join(root, candidate)):
                return candidate
        return None

    def project_includes(path, seen=None):
        """(quoted include, resolved path, line text) of a file, following tests/support headers."""
        seen = seen if seen is not None else {path}
        for _, kind, name in includes(path):
            if kind == "<":
                yield name, None, kind
                continue
            target = resolve(path, name)
            if target is None:
                continue
            if target.startswith("tests/support/") and target not in seen:
                seen.add(target)
                yield from project_includes(target, seen)
            yield name, target, kind

    for unit in [units[d] for d in lib_dirs] + others:
        allowed = closure(unit.deps)
        allowed_dirs = {target_dir[t] for t in allowed if t in target_dir} | {unit.dir}
        direct_packages = set(unit.deps)
        used_dirs = set()
        skip = {d for d in all_dirs if d != unit.dir and d.startswith(unit.dir + "/")}
        for path in sources(root, unit.dir, skip, unit.kind == "library"):
            for name, target, kind in project_includes(path):
                if kind == "<":
                    for pattern, package in PACKAGES:
                        if pattern.search(name):
                            ok = package in (direct_packages if unit.kind == "library" else allowed)
                            if not ok:
                                errors.append(f"{path}: includes <{name}> but {unit.dir} does not declare {package}")
                            break
                    continue
                owner = owner_of(target, lib_dirs)
                if owner is None or owner == unit.dir:
                    continue
                used_dirs.add(owner)
                if owner not in allowed_dirs:
                    errors.append(f"{path}: includes \"{name}\" of {owner} ({units[owner].targets[0]}), "
                                  f"which {unit.dir} does not depend on")
                if unit.kind == "library":
                    if unit.dir.startswith("server/") and owner.startswith("src/") and owner not in server_may_use:
                        errors.append(f"{path}: a server may use only {', '.join(server_may_use)} of src/, not {owner}")
                    if owner in program_only:
                        errors.append(f"{path}: {owner} is for the programs only")
        if unit.kind == "library":
            for dep in unit.deps:
                d = target_dir.get(dep)
                if d in units and d not in used_dirs:
                    errors.append(f"{unit.dir}: declares {dep} but includes nothing of {d}")
    return errors


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    try:
        errors = check(root)
    except (BuildError, OSError) as e:
        print(f"check-layers: {e}", file=sys.stderr)
        return 2
    for e in errors:
        print(f"check-layers: {e}")
    if errors:
        print(f"check-layers: {len(errors)} violation(s); the order is KESTREL_LIBRARY_DIRS in CMakeLists.txt, "
              "the dependencies each directory's kestrel_library(DEPS ...)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
