#!/usr/bin/env python3
"""Keeps the product free of members it never calls: every public member
function and every function declared at namespace level in a header under
src/ must be called somewhere in src/ other than its own declaration and
definition, and not only from the tests. The system's defined vocabulary,
listed in defined_members.txt, is the exception (see the end of this note).

The cross-reference works on the text with comments, strings and preprocessor
lines blanked (sizes.blank) and braces matched as sizes.py does. A declaration
is a statement at namespace or class level in a header whose first top-level
parenthesis follows a name and no '='; it is public when every class around it
is in a public or signals section at that point (a struct starts public, a
class private). A use is an occurrence of the name followed by '(' or preceded
by '.', '->' or '::' (so '&Class::name' too) anywhere except the name of a
declaration or definition head: a head is that same first name of a statement
at namespace or class level, in headers and sources alike. Signals are members
like any other: connecting one ('&Class::signal') or emitting it uses it.

Exempt, and how each is told:
- constructors and destructors: the name is the class's, or starts with '~';
- operators: the name starts with 'operator';
- overrides: 'override' or 'final' after the parameter list;
- '= delete' and '= default' declarations;
- slots: a 'public Q_SLOTS' / 'public slots' section, or Q_SLOT before it;
- Q_INVOKABLE members and Q_PROPERTY accessors (READ, WRITE, RESET);
- members the meta-object reaches by name: a name written in SLOT()/SIGNAL()
  or as the method string of QMetaObject::invokeMethod counts as a use;
- names the language calls without naming them (IMPLICIT: range-for's begin
  and end, qHash for Qt's hashes, swap).

Kept whatever calls them: the members listed in defined_members.txt, the
system's own vocabulary, which the tests must call instead; a listed member
no test calls, or a line that names no declaration, fails the check. A listed
constructor stands for its class, which the tests must make; a text of a table
(a row "MACRO(name, ...)" of a .inc file its class includes) is listed as
"Table.inc:Class::name"; a line's parameter list names one overload for
kept.py, the linker's check, and is ignored here.

A use counts for one class's member only: written through that class
(`Class::name`, or a class derived from it), or written in a file that sees
the class's header (its includes, followed) and names the class or a class
derived from it, itself or in its own header. A name written through another
library's class (`QLabel::text`) counts for none of ours. Calls made in the
body of a member the product never reaches do not count: the product's uses
are followed from the code outside the checked members' bodies (exempt and
defined members' bodies included), so a member only a dead member calls is
dead too. What a #define's body calls counts as written in its file.

    members.py SRC_DIR [OUTSIDE_DIR...]   exits 1 and names each offender;
                                           OUTSIDE_DIRs (tests, fuzz targets)
                                           tell "only tests call it" apart
"""
import bisect
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import sizes  # noqa: E402  (shares its blanking and brace classification)

# Members others are reworking now, or still to go, by "File.h:Class::name" (or "File.h:name"
# for a free function). An entry that no longer offends fails the check too,
# so that the list only ever shrinks.
WAITING: set[str] = set()

# The pieces of the system's vocabulary that stay whether or not the app calls
# them, one "File.h:Class::name" a line: the tests must call each, and a line
# that names no declaration fails, so the list cannot rot.
DEFINED = pathlib.Path(__file__).resolve().parent / "defined_members.txt"


def defined_lines():
    if not DEFINED.exists():
        return set()
    lines = DEFINED.read_text(encoding="utf-8").splitlines()
    return {line.strip() for line in lines if line.strip() and not line.lstrip().startswith("#")}


def defined_members():
    """The listed keys; a line's parameter list (one overload, for kept.py) aside."""
    return {line.split("(", 1)[0].strip() for line in defined_lines()}


# A text of a table, a row "MACRO(name, ...)" of a .inc file that its class
# includes to declare its texts, is listed as "Table.inc:Class::name".
TABLE_ROW = r"\b[A-Z][A-Z0-9]*_[A-Z0-9_]*\s*\(\s*{}\s*,"


def table_row(tree, key):
    """Whether key names a row of its table, and whether a test calls it."""
    file, _, qualified = key.partition(":")
    if not file.endswith(".inc") or "::" not in qualified:
        return None
    cls, name = qualified.rsplit("::", 1)
    tables = [s for p, s in tree.files.items() if p.name == file and p not in tree.outside]
    if not any(re.search(TABLE_ROW.format(re.escape(name)), s.text) for s in tables):
        return None
    call = re.compile(rf"\b{re.escape(cls)}\s*::\s*{re.escape(name)}\s*\(")
    return any(call.search(tree.files[p].code) for p in tree.outside)

IMPLICIT = {"begin", "end", "cbegin", "cend", "qHash", "swap"}
SOURCE_SUFFIXES = {".h", ".cpp", ".inc"}
HEADER_SUFFIXES = {".h"}
MACRO = re.compile(r"\s*\b([A-Z][A-Z0-9]*_[A-Z0-9_]*)\b\s*")
TEMPLATE = re.compile(r"\s*\btemplate\s*<")
CLASS_HEAD = re.compile(r"^(class|struct|union)\b\s*(?:\[\[[^\]]*\]\]\s*)?(?:[A-Z][A-Z0-9_]*_[A-Z0-9_]*\s+)?"
                        r"([A-Za-z_]\w*)")
NAME_BEFORE = re.compile(r"([A-Za-z_]\w*)\s*$")
QUALIFIED_BEFORE = re.compile(r"((?:[A-Za-z_]\w*\s*::\s*)*~?\s*[A-Za-z_]\w*)\s*$")
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignas", "noexcept",
             "static_assert", "void", "int", "bool", "char", "auto", "const", "explicit", "throw",
             "alignof", "typeid", "catch", "requires", "co_return", "co_await", "new", "delete"}
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
PROPERTY = re.compile(r"\bQ_PROPERTY\s*\(([^)]*)\)")
ACCESSOR = re.compile(r"\b(?:READ|WRITE|RESET)\s+(\w+)")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
QUALIFIER = re.compile(r"([A-Za-z_]\w*)\s*(?:<[^<>;{}]*>)?\s*::\s*$")
DEFINE = re.compile(r"^\s*#\s*define\b(.*)$", re.M)
MACRO_USE = re.compile(r"(?:([A-Za-z_]\w*)\s*::\s*)?([A-Za-z_]\w*)\s*\(")
# A declaration of a variable, field or parameter: its type (with template
# arguments) and its name.
DECLARED = re.compile(r"([A-Za-z_][\w:]*(?:\s*<[^;{}]*?>)?)\s*(?:\bconst\b\s*)?[*&]*\s*(?:\bconst\b\s*)?"
                      r"\b([A-Za-z_]\w*)\s*(?=[;={(,)\[]|:(?!:))")
RECEIVER = re.compile(r"(?<![\w.>)\]])\s*([A-Za-z_]\w*)\s*(?:\.|->)\s*$")
TYPE_WORDS = {"const", "auto", "static", "constexpr", "mutable", "volatile", "return", "typename",
              "unsigned", "signed", "long", "short", "struct", "class", "std", "unique_ptr", "shared_ptr",
              "QPointer", "QList", "optional", "vector", "QScopedPointer", "weak_ptr", "inline"}
ACCESS_WORDS = {"public", "protected", "private", "virtual"}
BY_NAME = [re.compile(r"\b(?:SLOT|SIGNAL)\s*\(\s*(\w+)"),
           re.compile(r"\binvokeMethod\s*\([^;\"]*\"(\w+)\"")]


def skip_balanced(text, i, open_char, close_char):
    """Index just past the bracket group opening at text[i]."""
    depth = 0
    for k in range(i, len(text)):
        if text[k] == open_char:
            depth += 1
        elif text[k] == close_char:
            depth -= 1
            if depth == 0:
                return k + 1
    return len(text)


def strip_prefix(stmt):
    """(offset where the statement proper starts, macros seen): leading macros
    (Q_OBJECT, Q_INVOKABLE, Q_DISABLE_COPY(X)...) and template heads go."""
    i, macros = 0, set()
    while True:
        m = MACRO.match(stmt, i)
        if m:
            macros.add(m.group(1))
            i = m.end()
            if stmt[i:i + 1] == "(":
                i = skip_balanced(stmt, i, "(", ")")
            continue
        m = TEMPLATE.match(stmt, i)
        if m:
            i = skip_balanced(stmt, m.end() - 1, "<", ">")
            continue
        return i, macros


def head(stmt):
    """The function a statement at namespace or class level declares or
    defines: (offset of its unqualified name, qualified name, what follows
    its parameter list, macros before it), or None."""
    start, macros = strip_prefix(stmt)
    body = stmt[start:]
    if re.match(r"\s*(friend|using|typedef|static_assert|namespace)\b", body):
        return None
    angle = 0
    for k, c in enumerate(body):
        if c == "<":
            angle += 1
        elif c == ">":
            angle = max(angle - 1, 0)
        elif c == "=" and angle == 0 and not re.search(r"operator\s*\S*$", body[:k]):
            return None
        elif c in "{;":
            return None
        elif c == "(" and angle == 0 and re.match(r"\(\s*[*&]", body[k:]):
            return None  # a pointer to a function is a variable, not a declaration of one
        elif c == "(" and angle == 0:
            before = body[:k]
            op = re.search(r"\boperator\b.*$", before, re.S)
            if op:
                return (start + op.start(), "operator", body[k:], macros)
            m = QUALIFIED_BEFORE.search(before)
            if not m:
                return None
            qualified = re.sub(r"\s+", "", m.group(1))
            last = NAME_BEFORE.search(before)
            if qualified.split("::")[-1].lstrip("~") in NOT_NAMES:
                return None
            return (start + last.start(1), qualified,
                    body[skip_balanced(body, k, "(", ")"):], macros)
    return None


class Scanner:
    """One file's declarations (headers only), function bodies and uses."""

    def __init__(self, text, collect):
        self.code = sizes.blank(text)
        self.collect = collect
        self.declarations = []  # (line, key name, exempt, static)
        self.heads = set()  # offsets of names in declaration and definition heads
        self.bodies = []  # (first, last offset, key of the function whose body it is)
        self.classes = []  # (class name, names of its bases)
        self.properties = {a for p in PROPERTY.findall(self.code) for a in ACCESSOR.findall(p)}
        self.includes = INCLUDE.findall(text)
        self.scan()

    def line_of(self, offset):
        return self.code.count("\n", 0, offset) + 1

    def scan(self):
        code = self.code
        # ("scope", None) | ("class", [name, access]) | ("inner", None) | ("init", None)
        # | ("function", [key, first offset])
        stack = []
        start = 0

        def outer():
            return all(kind in ("scope", "class") for kind, _ in stack)

        for i, c in enumerate(code):
            if c == "{":
                if outer():
                    stmt = code[start:i]
                    kind = sizes.classify(stmt[strip_prefix(stmt)[0]:])
                    if kind[0] == "scope":
                        flat = " ".join(stmt[strip_prefix(stmt)[0]:].split())
                        cls = CLASS_HEAD.match(flat)
                        if cls:
                            stack.append(("class", [cls.group(2), "public" if cls.group(1) != "class" else "private"]))
                            bases = flat[cls.end():].split(":", 1)[1] if ":" in flat[cls.end():] else ""
                            self.classes.append((cls.group(2), set(IDENTIFIER.findall(bases)) - ACCESS_WORDS))
                        else:
                            stack.append(("scope", None))
                        start = i + 1
                        continue
                    if kind[0] == "function":
                        key = self.statement(start, stmt, stack)
                        stack.append(("function", [key, i]))
                    else:
                        stack.append((kind[0] if kind[0] == "init" else "inner", None))
                    if kind[0] != "init":
                        start = i + 1
                else:
                    stack.append(("inner", None))
            elif c == "}":
                kind, entry = stack.pop() if stack else ("scope", None)
                if kind == "function" and entry[0]:
                    self.bodies.append((entry[1], i, entry[0]))
                if outer() and kind != "init":
                    start = i + 1
            elif c == ";" and outer():
                self.statement(start, code[start:i], stack)
                start = i + 1
            elif c == ":" and outer() and code[i + 1:i + 2] != ":" and code[i - 1:i] != ":":
                access = sizes.ACCESS.search(code[start:i])
                if access and stack and stack[-1][0] == "class":
                    words = code[start:i].split()
                    level = next((w for w in words if w in ("public", "protected", "private")), "public")
                    if words[-1] in ("Q_SLOTS", "slots"):
                        level = "slots" if level == "public" else level
                    elif words[-1] in ("Q_SIGNALS", "signals"):
                        level = "public"
                    stack[-1][1][1] = level
                    start = i + 1

    def statement(self, offset, stmt, stack):
        """Records a declaration; returns the key of the function a statement
        declares or defines ("Class::name", "name" for a free one), or None."""
        found = head(stmt)
        if not found:
            return None
        at, name, tail, macros = found
        self.heads.add(offset + at)
        if name == "operator":
            return None
        classes = [entry for kind, entry in stack if kind == "class"]
        short = name.split("::")[-1]
        key = "::".join([entry[0] for entry in classes] + [name])
        if not self.collect or (not classes and "::" in name):
            return key  # an out-of-line definition of a member
        if any(entry[1] not in ("public", "slots") for entry in classes):
            return key
        exempt = (short.startswith("~") or (classes and short == classes[-1][0])
                  or re.search(r"\b(override|final)\b", tail) or re.search(r"=\s*(delete|default)\b", tail)
                  or (classes and classes[-1][1] == "slots") or macros & {"Q_SLOT", "Q_INVOKABLE"}
                  or short in self.properties or short in IMPLICIT)
        static = not classes or re.search(r"\bstatic\b", stmt) is not None
        self.declarations.append((self.line_of(offset + at), key, bool(exempt), static))
        return key

    def uses(self):
        """Each use as (offset, name, qualifier, form), heads aside: the
        qualifier is the name before '::' or None; the form is "call" (called,
        reached through an object or a scope), "stored" (`hook = name;`, which
        counts for free and static functions only) or "address" (`&name`, for
        free functions only: a member's address is `&Class::name`); a variable
        looks the same in the last two."""
        found = []
        code = self.code
        for m in IDENTIFIER.finditer(code):
            if m.start() in self.heads or (m.start() > 0 and (code[m.start() - 1].isalnum() or code[m.start() - 1] == "_")):
                continue
            before = code[max(0, m.start() - 3):m.start()].rstrip()
            after = code[m.end():m.end() + 2].lstrip()
            scope = QUALIFIER.search(code[max(0, m.start() - 80):m.start()])
            qualifier = scope.group(1) if scope else None
            if before.endswith((".", "->")):
                if not after.startswith("("):
                    continue  # a field: a member function is only called that way
                receiver = RECEIVER.search(code[max(0, m.start() - 80):m.start()])
                found.append((m.start(), m.group(0), receiver and "." + receiver.group(1), "call"))
            elif after.startswith("(") or before.endswith("::"):
                found.append((m.start(), m.group(0), qualifier, "call"))
            elif before.endswith("=") and after[:1] in (",", ")"):
                # A function given as a default argument: `hook = name,`.
                found.append((m.start(), m.group(0), qualifier, "call"))
            elif before.endswith("=") and after[:1] == ";":
                # A function stored as a field's default (`hook = name;`).
                found.append((m.start(), m.group(0), qualifier, "stored"))
            elif re.search(r"(^|[^\w>)\]])&$", code[max(0, m.start() - 2):m.start()]):
                # The address of a free function (a member's is &Class::name).
                found.append((m.start(), m.group(0), qualifier, "address"))
        return found

    def body_at(self, offset):
        """The key of the function at namespace or class level whose body
        holds offset, or None (such bodies never nest)."""
        if not hasattr(self, "starts"):
            self.bodies.sort()
            self.starts = [b[0] for b in self.bodies]
        k = bisect.bisect_left(self.starts, offset) - 1
        return self.bodies[k][2] if k >= 0 and offset < self.bodies[k][1] else None


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())


class Tree:
    """Every file of src and the outside folders, scanned once."""

    def __init__(self, src, outside):
        self.src = src
        self.roots = [src] + list(outside)
        self.files = {}  # path -> Scanner
        self.outside = set()
        for folder in self.roots:
            for path in sources(folder):
                text = path.read_text(encoding="utf-8", errors="replace")
                scanner = Scanner(text, collect=folder == src and path.suffix in HEADER_SUFFIXES)
                scanner.by_name = {n for pattern in BY_NAME for n in pattern.findall(text)}
                scanner.text = text
                scanner.idents = set(IDENTIFIER.findall(scanner.code))
                # Macro bodies are blanked with the other directives; what they call counts.
                macros = " ".join(DEFINE.findall(text.replace("\\\n", " ")))
                scanner.in_macros = MACRO_USE.findall(macros)
                scanner.idents |= {name for _, name in scanner.in_macros}
                self.files[path] = scanner
                if folder != src:
                    self.outside.add(path)
        self.bases = {}
        for scanner in self.files.values():
            for name, bases in scanner.classes:
                self.bases.setdefault(name, set()).update(bases)
        self.visible = {}
        self.declared_types = {}
        self.said = {}

    def resolve(self, path, include):
        for base in [path.parent] + self.roots:
            candidate = (base / include).resolve()
            if candidate in self.files:
                return candidate
        return None

    def seen_from(self, path):
        """The headers a file includes, directly or not, and its own header."""
        if path not in self.visible:
            seen, todo = set(), [path, path.with_suffix(".h")]
            while todo:
                p = todo.pop()
                if p in seen or p not in self.files:
                    continue
                seen.add(p)
                todo.extend(r for r in (self.resolve(p, i) for i in self.files[p].includes) if r)
            self.visible[path] = seen
        return self.visible[path]

    def mentions(self, path):
        """The names a file, its own header and the headers either includes
        write: an object reached through another's field is typed there."""
        if path not in self.said:
            own = path.with_suffix(".h")
            near = {p for p in (path, own) if p in self.files}
            near |= {r for p in list(near) for r in (self.resolve(p, i) for i in self.files[p].includes) if r}
            self.said[path] = set().union(*(self.files[p].idents for p in near))
        return self.said[path]

    def receiver_types(self, path, variable):
        """The classes of ours a variable, field or parameter named so is
        declared with in a file or its own header (templates' arguments too);
        None when no declaration names a type (auto, inherited fields...), so
        that the use stays counted for every class the file sees."""
        if path not in self.declared_types:
            types = {}
            for scanner in {id(f): f for f in (self.files[path], self.files.get(path.with_suffix(".h"))) if f}.values():
                for m in DECLARED.finditer(scanner.code):
                    types.setdefault(m.group(2), set()).update(IDENTIFIER.findall(m.group(1)))
            self.declared_types[path] = types
        words = self.declared_types[path].get(variable, set()) - (NOT_NAMES - {"auto"})
        ours = {w for w in words if w in self.bases}
        return None if "auto" in words or not words else ours

    def derived(self, name):
        """A class and every class of ours that derives from it."""
        found, todo = {name}, [name]
        while todo:
            base = todo.pop()
            for cls, bases in self.bases.items():
                if base in bases and cls not in found:
                    found.add(cls)
                    todo.append(cls)
        return found


def made_in(tree, key):
    """Whether the tests make an object of the class whose constructor key
    names (a listed constructor stands for its class)."""
    parts = key.split("::")
    if len(parts) < 2 or parts[-1] != parts[-2]:
        return False
    made = re.compile(rf"(?:\bnew\s+|<\s*)?\b{re.escape(parts[-1])}\b\s*(?:[A-Za-z_]\w*\s*)?[({{]")
    return any(made.search(tree.files[p].code) for p in tree.outside)


def offenders(src, outside, defined=frozenset()):
    """Each member never called from the product as (key, message); a defined
    one only when no test calls it, and a defined key that names no
    declaration. A use counts for a member of one class only: through that
    class's name (`Class::name`), or from a file that sees the class's header
    and names the class or one derived from it. Uses in the body of a member
    that is itself never called do not count."""
    tree = Tree(src, [o for o in outside if o.exists()])
    members = {}  # (path, key) -> (line, exempt, static)
    by_short = {}
    for path, scanner in tree.files.items():
        for line, key, exempt, static in scanner.declarations:
            members[(path, key)] = (line, exempt, static)
            by_short.setdefault(key.split("::")[-1], []).append((path, key))
    by_key = {}
    for member in members:
        by_key.setdefault(member[1], []).append(member)
    classes = set(tree.bases)
    derived = {cls: tree.derived(cls) for cls in classes}

    def targets(path, name, qualifier, form):
        seen, said = tree.seen_from(path), tree.mentions(path)
        found = []
        for member in by_short.get(name, []):
            header, key = member
            parts = key.split("::")
            free = len(parts) == 1 or members[member][2]
            if (form == "stored" and not free) or (form == "address" and len(parts) > 1):
                continue
            if header not in seen:
                continue
            if qualifier and qualifier.startswith("."):
                typed = tree.receiver_types(path, qualifier[1:])
                if typed is not None and (len(parts) < 2 or not any(
                        t in derived.get(parts[-2], {parts[-2]}) for t in typed)):
                    continue  # a variable of another class, ours or a library's
                if len(parts) > 1 and not (said & derived.get(parts[-2], {parts[-2]})):
                    continue
            elif qualifier and qualifier in classes:
                if len(parts) < 2 or qualifier not in derived.get(parts[-2], {parts[-2]}):
                    continue
            elif qualifier and len(parts) > 1:
                continue  # another library's class or a namespace: not ours
            elif len(parts) > 1 and not (said & derived.get(parts[-2], {parts[-2]})):
                continue
            found.append(member)
        return found

    def calls(paths):
        """The members called from outside any member body, and each member's
        own calls."""
        roots, edges = set(), {}
        for path in paths:
            scanner = tree.files[path]
            for offset, name, qualifier, form in scanner.uses():
                hit = targets(path, name, qualifier, form)
                if not hit:
                    continue
                body = scanner.body_at(offset)
                owners = [m for m in by_key.get(body, ()) if m[0] in tree.seen_from(path)]
                if owners:
                    for owner in owners:
                        edges.setdefault(owner, set()).update(hit)
                else:
                    roots.update(hit)
            for qualifier, name in scanner.in_macros:
                roots.update(targets(path, name, qualifier or None, "call"))
            for name in scanner.by_name:
                roots.update(m for m in by_short.get(name, []) if m[0] in tree.seen_from(path))
        return roots, edges

    def reached(roots, edges, live_too=frozenset()):
        live, todo = set(roots), list(roots)
        while todo:
            for callee in edges.get(todo.pop(), ()):
                if callee not in live:
                    live.add(callee)
                    todo.append(callee)
        return live

    product = [p for p in tree.files if p not in tree.outside]
    roots, edges = calls(product)
    # Members the product never has to call still run their bodies: exempt ones.
    roots |= {m for m, (_, exempt, _) in members.items() if exempt}
    # The vocabulary stays whoever calls it, and so do the members it calls.
    roots |= {m for m in members if f"{m[0].name}:{m[1]}" in defined}
    in_product = reached(roots, edges)
    test_roots, test_edges = calls(sorted(tree.outside))
    in_outside = reached(test_roots, {**edges, **test_edges})

    found = []
    declared = set()
    for (path, name), (line, exempt, _) in sorted(members.items()):
        rel = path.relative_to(src.parent).as_posix()
        key = f"{path.name}:{name}"
        declared.add(key)
        tested = (path, name) in in_outside or made_in(tree, name)
        if key in defined:
            if not tested:
                found.append((key, f"{rel}:{line}: {name}: a defined piece no test calls"))
            continue
        if exempt or (path, name) in in_product:
            continue
        where = "only the tests call it" if tested else "nothing calls it"
        found.append((key, f"{rel}:{line}: {name}: {where}"))
    for key in sorted(defined - declared):
        tested = table_row(tree, key)
        if tested is None:
            found.append((key, f"{DEFINED.name}: {key}: names no declaration"))
        elif not tested:
            found.append((key, f"{DEFINED.name}: {key}: a defined piece no test calls"))
    unique = {}
    for key, message in found:
        unique.setdefault(key, message)
    return sorted(unique.items())


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = offenders(pathlib.Path(argv[1]).resolve(), [pathlib.Path(a).resolve() for a in argv[2:]],
                      defined_members())
    return sizes.report(found, WAITING, "is called or gone", __file__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
