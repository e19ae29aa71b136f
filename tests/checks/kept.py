#!/usr/bin/env python3
"""Backs members.py with the linker's own answer: a function of ours that
nothing reachable from main keeps is unused, whatever names the text shares.

The app's objects are linked once more with every function and datum in a
section of its own and --gc-sections (the test build's meterix_kept), so the
linked program holds exactly what is reachable from main, through calls,
addresses, vtables and the meta-objects. Every function of ours that an object
defines with a strong global symbol (nm's 'T') and that the linked program
lacks was dropped (an object nothing pulls in is dropped whole); the check
fails on each such function in namespace meterix that the system's vocabulary
(defined_members.txt) does not keep.

The vocabulary keeps what it lists and what that reaches: the sections of the
listed functions are followed through their relocations (a constructor to its
vtable and its helpers, a member to the private functions it calls), as the
linker would have followed them from main.

Set aside, as members.py sets them aside or as the compiler drops them anyway:
constructors, destructors and operators (special members: a class nobody
makes shows through its other members); templates and inline functions (weak
symbols, emitted only where used); file-local functions (local symbols: the
compiler warns of those nothing calls); and Qt's generated code (the moc's
objects, and the meta-object members it writes into a class).

A line of defined_members.txt ("File.h:Class::name", a free function as
"File.h:name") keeps every overload of that name; one with a parameter list,
written as the demangler writes it without the namespace
("File.h:Class::name(AIProviderType, QString const&)"), keeps that overload
alone. A listed constructor keeps what making the class reaches.

    kept.py SRC_DIR LINKED OBJECT...   exits 1 and names each function
                                       (OBJECT arguments may be ;-separated lists)
"""
import os
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import members  # noqa: E402  (shares its list of the defined vocabulary)
import sizes  # noqa: E402

NM = os.environ.get("NM", "nm")
READELF = os.environ.get("READELF", "readelf")
# What the moc writes: its own objects, and the members it adds to a class.
GENERATED_OBJECT = re.compile(r"(^|/)(mocs_compilation|moc_|qrc_)[^/]*\.o$")
GENERATED_MEMBERS = {"metaObject", "qt_metacall", "qt_metacast", "qt_static_metacall", "tr", "trUtf8"}
NAMESPACE = "meterix::"
NAMESPACE_HEAD = re.compile(r"\bnamespace\s+(\w+)\s*\{")
# nm -A: "file:address type name".
NM_LINE = re.compile(r"^(.*):[0-9a-fA-F]+ (\S) (\S+)$")
# A section of its own, or a reference through one: the symbol it holds.
SECTION = re.compile(r"^\.(?:text|data\.rel\.ro\.local|data\.rel\.ro|data\.rel\.local|data\.rel|data|rodata|bss)"
                     r"(?:\.(?:unlikely|hot|startup|exit))?\.")
COMPLETE = re.compile(r"(\d[A-Za-z_]\w*)C1E")
COMPLETE_D = re.compile(r"(\d[A-Za-z_]\w*)D1E")
RELOCATIONS = re.compile(r"^Relocation section '\.rela(\.\S+)'")
RELOCATION = re.compile(r"^[0-9a-f]+\s+[0-9a-f]+\s+\S+\s+[0-9a-f]+\s+(\S+)")


def run(command, given=None):
    return subprocess.run(command, input=given, check=True, capture_output=True, text=True).stdout


def defined(paths):
    """(object, type, mangled name) of every symbol the objects define."""
    found = []
    for line in run([NM, "--defined-only", "-A", *paths]).splitlines():
        m = NM_LINE.match(line)
        if m:
            found.append(m.groups())
    return found


def demangled(names):
    names = sorted(names)
    return dict(zip(names, run(["c++filt"], "\n".join(names)).splitlines()))


def split(function):
    """('Class::name', 'parameters') of a demangled function of ours; None for
    what is not ours or is a template's instance."""
    if not function.startswith(NAMESPACE) or "(anonymous namespace)" in function:
        return None
    cut = function.find("(")
    if cut < 0 or "<" in function[:cut]:
        return None
    params = function[cut + 1:function.rfind(")")]
    return function[len(NAMESPACE):cut], re.sub(r"\s+", "", params.replace(NAMESPACE, ""))


def special(qualified):
    parts = qualified.split("::")
    name = parts[-1]
    return (name.startswith(("~", "operator")) or name in GENERATED_MEMBERS
            or (len(parts) > 1 and name == parts[-2]))


def keeps(lines, namespaces):
    """Whether the vocabulary lists a function, given its split name."""
    names, overloads = set(), set()
    for line in lines:
        key = line.split(":", 1)[-1]
        if "(" in key:
            name, params = key.split("(", 1)
            overloads.add((name, re.sub(r"\s+", "", params.rstrip(")"))))
        else:
            names.add(key)

    def listed(qualified, params):
        scope, _, name = qualified.rpartition("::")
        # A free function is listed by its name alone, its namespace aside.
        free = name in names and set(scope.split("::")) <= namespaces
        return qualified in names or free or (qualified, params) in overloads
    return listed


class References:
    """What each symbol's own section refers to, read from its objects'
    relocations when first asked."""

    def __init__(self, where):
        self.where = where  # mangled name -> objects that define it
        self.read = {}

    def of(self, symbol):
        # The complete constructor or destructor is an alias in the section
        # of the base one.
        section = COMPLETE.sub(r"\1C2E", symbol, count=1) if COMPLETE.search(symbol) else symbol
        section = COMPLETE_D.sub(r"\1D2E", section, count=1)
        found = set()
        for path in self.where.get(symbol, ()):
            if path not in self.read:
                self.read[path] = self.load(path)
            found |= self.read[path].get(section, set()) | self.read[path].get(symbol, set())
        return found

    @staticmethod
    def load(path):
        table, current = {}, None
        for line in run([READELF, "-rW", path]).splitlines():
            head = RELOCATIONS.match(line)
            if head:
                section = head.group(1)
                current = table.setdefault(SECTION.sub("", section), set()) if SECTION.match(section) else None
                continue
            m = RELOCATION.match(line) if current is not None else None
            if m:
                current.add(SECTION.sub("", m.group(1)))
        return table


def offenders(src, linked, objects, lines):
    namespaces = {""} | {n for path in pathlib.Path(src).rglob("*.h")
                         for n in NAMESPACE_HEAD.findall(path.read_text(encoding="utf-8", errors="replace"))}
    kept = {name for _, _, name in defined([linked])}
    where, dropped, reportable = {}, set(), set()
    for path, kind, name in defined(objects):
        where.setdefault(name, set()).add(path)
        if name in kept:
            continue
        dropped.add(name)
        if kind == "T" and not GENERATED_OBJECT.search(path):
            reportable.add(name)
    names = demangled(dropped)
    listed = keeps(lines, namespaces)
    roots = [n for n in dropped if (s := split(names[n])) and listed(*s)]
    # What the vocabulary reaches stays with it.
    references, reached, todo = References(where), set(roots), list(roots)
    while todo:
        for callee in references.of(todo.pop()):
            if callee in dropped and callee not in reached:
                reached.add(callee)
                todo.append(callee)
    found = []
    for name in sorted(reportable - reached, key=names.get):
        parts = split(names[name])
        if parts is None or special(parts[0]):
            continue
        found.append((name, f"{names[name]}: nothing reachable from main keeps it: call it from the app, "
                            f"remove it, or list it in {members.DEFINED.name} when it is of the system's "
                            "vocabulary"))
    return found


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    objects = [p for arg in argv[3:] for p in arg.split(";") if p]
    return sizes.report(offenders(argv[1], argv[2], objects, members.defined_lines()), set(),
                        "is kept", __file__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
