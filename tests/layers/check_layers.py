#!/usr/bin/env python3
"""Fails on an #include that runs up a layer of the app library, or between two feature folders both ways.

  check_layers.py <source root> [<layer table>]

The table (layers.txt beside this script by default) says which layer each path under app/ sits in.
Every include of a file under app/ is checked: "app/..." paths, and paths relative to the including file.
"""
import os
import re
import sys
from dataclasses import dataclass

SOURCE_SUFFIXES = (".h", ".cc", ".cpp", ".hpp", ".inc", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


class TableError(Exception):
    pass


@dataclass(frozen=True)
class Part:
    path: str  # under app/: a folder, a file, or "*"
    rank: int  # 0 is the top layer

    def name(self):
        return "app/" + self.path


@dataclass(frozen=True)
class Include:
    file: str  # the including file, relative to the source root
    line: int
    target: str  # the included file, relative to app/
    text: str


def read_table(path):
    parts, two_way_parents = [], []
    with open(path, encoding="utf-8") as table:
        for number, raw in enumerate(table, 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            kind, paths = words[0], words[1:]
            if kind == "layer" and paths:
                rank = len({p.rank for p in parts})
                parts += [Part(p.strip("/"), rank) for p in paths]
            elif kind == "no-two-way" and paths:
                two_way_parents += [p.strip("/") for p in paths]
            else:
                raise TableError(f"{path}:{number}: expected 'layer <path>...' or 'no-two-way <folder>...'")
    if not parts:
        raise TableError(f"{path}: no layers")
    return parts, two_way_parents


def part_of(target, parts):
    """The most specific part holding `target` (a path under app/), or None."""
    best, best_weight = None, -1
    for part in parts:
        if part.path == target:
            weight = 1 << 16
        elif target.startswith(part.path + "/"):
            weight = len(part.path)
        elif part.path == "*" and "/" not in target:
            weight = 0
        else:
            continue
        if weight > best_weight:
            best, best_weight = part, weight
    return best


def read_includes(root):
    app = os.path.join(root, "app")
    found = []
    for directory, subdirs, files in os.walk(app):
        subdirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = _resolve(match.group(2), directory, app)
                    if target is not None:
                        found.append(Include(relative, number, target, line.strip()))
    return found


def _resolve(spelled, directory, app):
    if spelled.startswith("app/"):
        return os.path.normpath(spelled)[len("app/"):]
    # A path relative to the including file reaches app/ files too (generated headers are all "app/...").
    beside = os.path.normpath(os.path.join(directory, spelled))
    if os.path.isfile(beside) and beside.startswith(app + os.sep):
        return os.path.relpath(beside, app)
    return None


def layer_faults(includes, parts):
    faults, unplaced = [], set()
    for include in includes:
        source = part_of(include.file[len("app/"):], parts)
        target = part_of(include.target, parts)
        for missing, path in ((source, include.file), (target, "app/" + include.target)):
            if missing is None and path not in unplaced:
                unplaced.add(path)
                faults.append(f"{include.file}:{include.line}: {path} sits in no layer of the table")
        if source is None or target is None or source == target:
            continue
        if target.rank < source.rank:
            why = "a higher layer"
        elif target.rank == source.rank:
            why = "a part of the same layer"
        else:
            continue
        faults.append(f"{include.file}:{include.line}: forbidden arrow {source.name()} -> {target.name()} "
                      f"({why}): {include.text}")
    return faults


def _feature_folder(path, parent):
    """The folder directly under `parent` holding `path` (both under app/), or None."""
    if not path.startswith(parent + "/"):
        return None
    rest = path[len(parent) + 1:].split("/")
    return parent + "/" + rest[0] if len(rest) > 1 else None


def two_way_faults(includes, parents):
    faults = []
    for parent in parents:
        first = {}  # (from folder, to folder) -> the first include making that arrow
        for include in includes:
            source = _feature_folder(include.file[len("app/"):], parent)
            target = _feature_folder(include.target, parent)
            if source and target and source != target:
                first.setdefault((source, target), include)
        for (source, target), there in sorted(first.items()):
            back = first.get((target, source))
            if back is not None and source < target:
                faults.append(f"{there.file}:{there.line}: forbidden arrow app/{source} <-> app/{target} "
                              f"(feature folders include each other both ways): {there.text}; and "
                              f"{back.file}:{back.line}: {back.text}")
    return faults


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    table = argv[2] if len(argv) == 3 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "layers.txt")
    try:
        parts, parents = read_table(table)
    except (OSError, TableError) as error:
        print(error, file=sys.stderr)
        return 2
    includes = read_includes(root)
    if not includes:
        print(f"no includes found under {os.path.join(root, 'app')}", file=sys.stderr)
        return 2
    faults = layer_faults(includes, parts) + two_way_faults(includes, parents)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} forbidden include(s); the layers are in {table}")
        return 1
    print(f"{len(includes)} includes of app/ files, none against the layers in {table}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
