#!/usr/bin/env python3
"""Holds every #include "..." of src/, app/ and tests/ against the layer map of src/README.md.

The map's lines read "- `folder/` (`voldex_x`) — a, b/c, d (why). What it holds.": the names
before the first full stop or semicolon are what the folder may include, and through them what
they name. "every windows library above" and "the core libraries" stand for those groups; a
sentence that opens with a file's name ("`voldex-cli.cpp` is ... over cli/ alone.") gives that file
a rule of its own. A test (tests/) may include any library and the shared fixtures of support/.

Prints each include that breaks the map with its file, line and the rule, and exits 1.
  scripts/check-includes.py [ROOT]
"""

import pathlib
import re
import sys

ENTRY = re.compile(r"^- `([\w/]+)/` (?:\(`\w+`\) )?— (.*)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
FILE_RULE = re.compile(r"(?:^|\. )`([\w.-]+\.(?:cpp|h))` ([^.]*)\.")


class MapError(Exception):
    pass


def read_entries(readme):
    """The map's entries in order: (folder, text, group), a wrapped line joined to its entry."""
    entries, group, inside = [], None, False
    for line in readme.read_text(encoding="utf-8").splitlines():
        if line.startswith("The core"):
            group = "core"
        elif line.startswith("The windows"):
            group = "windows"
        match = ENTRY.match(line)
        if match:
            entries.append((match.group(1), match.group(2), group))
            inside = True
        elif inside and line.startswith("  ") and line.strip():
            folder, text, group_of = entries[-1]
            entries[-1] = (folder, text + " " + line.strip(), group_of)
        else:
            inside = False
    return entries


def named_folders(clause, known, groups, where):
    """The folders a clause such as "logging, listings (to print), views" names."""
    clause = re.sub(r"\([^)]*\)", "", clause).replace("`", "")
    clause = clause.split(":")[-1]
    names = set()
    for item in (part.strip() for part in clause.split(",")):
        if item in groups:
            names |= groups[item]
        elif " " not in item and item:
            folder = item.rstrip("/")
            if folder not in known:
                raise MapError(f"src/README.md: {where} names {item}, which is no folder of the map")
            names.add(folder)
    return names


def read_map(readme):
    """Each folder's (and each file's own) named folders, and the text of its rule."""
    entries = read_entries(readme)
    known = {folder for folder, _, _ in entries}
    core = {folder for folder, _, group in entries if group == "core"}
    direct, rules, files, windows_so_far = {}, {}, {}, set()
    for folder, text, group in entries:
        groups = {"the core libraries": set(core), "every windows library above": set(windows_so_far)}
        clause = re.split(r"[.;]", text, maxsplit=1)[0]
        if "includes nothing" in clause:
            direct[folder] = set()
        else:
            direct[folder] = named_folders(clause, known, groups, f"{folder}/")
        rules[folder] = clause.strip()
        for name, sentence in FILE_RULE.findall(text):
            names = {word.rstrip("/") for word in re.findall(r"[\w/]+/", sentence)} & known
            if not names:
                raise MapError(f"src/README.md: the rule of {folder}/{name} names no folder")
            files[f"{folder}/{name}"] = (names, sentence.strip())
        if group == "windows":
            windows_so_far.add(folder)
    return known, direct, rules, files


def closure(names, direct):
    """The folders names reach, each with what it names in turn."""
    seen, stack = set(), list(names)
    while stack:
        folder = stack.pop()
        if folder not in seen:
            seen.add(folder)
            stack.extend(direct.get(folder, ()))
    return seen


def library_of(path, known):
    """The deepest folder of the map that holds path ("media/fat/x.h" is media/fat's), or None."""
    parts = path.split("/")[:-1]
    while parts:
        if "/".join(parts) in known:
            return "/".join(parts)
        parts.pop()
    return None


def check(root):
    known, direct, rules, files = read_map(root / "src" / "README.md")
    faults = []
    sources = [p for top in ("src", "app", "tests") for p in sorted((root / top).rglob("*")) if p.suffix in (".cpp", ".h")]
    for source in sources:
        relative = source.relative_to(root).as_posix()
        in_tests = relative.startswith("tests/")
        mapped = relative.removeprefix("src/")
        own = None if in_tests else library_of(mapped, known)
        if own is None and not in_tests:
            faults.append(f"{relative}: lies in no folder of src/README.md")
            continue
        if mapped in files:
            names, rule = files[mapped]
            allowed, rule = closure(names, direct), f"{mapped.split('/')[-1]}: {rule}"
        elif own is not None:
            allowed, rule = closure(direct[own] | {own}, direct), f"{own}/ — {rules[own]}"
        for number, line in enumerate(source.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target.endswith(".moc"):
                continue  # moc's output for the file itself
            if in_tests:
                if target.startswith("support/") or library_of(target, known) is not None:
                    continue
                faults.append(f'{relative}:{number}: #include "{target}" names neither a folder of src/ nor support/')
                continue
            library = library_of(target, known)
            if library is None:
                faults.append(f'{relative}:{number}: #include "{target}" names no folder of src/ (includes name their folder)')
            elif library not in allowed:
                faults.append(
                    f'{relative}:{number}: #include "{target}": {library}/ is not for {own}/ (src/README.md: {rule})'
                )
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    try:
        faults = check(root)
    except MapError as error:
        print(f"check-includes: {error}", file=sys.stderr)
        return 2
    for fault in faults:
        print(f"check-includes: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
