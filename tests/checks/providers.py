#!/usr/bin/env python3
"""Keeps each provider whole beyond its product code: fails when a provider of
src/core/ProviderList.inc lacks a place the recipe of docs/ARCHITECTURE.md
("Adding a provider") names outside its room:

- tests/data/<room>/SOURCES.md, its sources and rows;
- a test under tests/providers/ that includes its room;
- its name (its English display name, without a bracketed part) in the
  README's opening paragraph;
- for a keyed provider (its descriptor names `.keyVariables`): its seeds in
  fuzz/corpus/keyed_responses/<room>/, and each of its key variables in the
  README's table of keys;
- for a room whose adapter derives from KeyedAdapter: its row in
  tests/providers/common/KeyedAdapterCases.h (its case named there).

What the list drives by itself (the keyed fuzz target's providers, the
variables the tests clear) needs no place of its own.

    providers.py ROOT    exits 1 and names each missing place
"""
import pathlib
import re
import sys

ENTRY = re.compile(r"^METERIX_PROVIDER\((\w+),\s*(\w+)\)", re.M)
# The descriptor names its adapter's list, or lists the variables itself.
KEYED = re.compile(r"\.keyVariables\s*=")
KEY_VARIABLES = re.compile(r"(?:\.keyVariables\s*=\s*|::keyVariables\(\)\s*\{\s*return\s*)\{([^}]*)\}")
STRING = re.compile(r'"([^"]+)"')
KEYED_ADAPTER = re.compile(r"\bpublic\s+KeyedAdapter\b")
KEYED_CASES = "tests/providers/common/KeyedAdapterCases.h"
DISPLAY_NAME = re.compile(r'METERIX_ROOM_TEXT\(displayName,\s*QStringLiteral\("[^"]*"\),\s*QStringLiteral\("([^"]+)"\)\)')


def room_of(src, function):
    """The room whose *Provider.cpp defines the descriptor's function."""
    definition = re.compile(r"const ProviderDescriptor&\s+" + function + r"\(\)\s*\{")
    for path in sorted((src / "providers").glob("*/*Provider.cpp")):
        if definition.search(path.read_text(encoding="utf-8")):
            return path.parent
    return None


def missing(root):
    src = root / "src"
    readme = (root / "README.md").read_text(encoding="utf-8")
    # The paragraph under the title, its lines joined.
    opening = " ".join(readme.split("\n\n")[1].split())
    cases = (root / KEYED_CASES).read_text(encoding="utf-8")
    found = []
    for case, function in ENTRY.findall((src / "core/ProviderList.inc").read_text(encoding="utf-8")):
        room = room_of(src, function)
        if room is None:
            found.append(f"{case}: no src/providers/<room>/*Provider.cpp defines {function}()")
            continue
        name = room.name
        sources = root / "tests/data" / name / "SOURCES.md"
        if not sources.is_file() or not sources.read_text(encoding="utf-8").strip():
            found.append(f"{case}: no tests/data/{name}/SOURCES.md")
        include = f'#include "providers/{name}/'
        if not any(include in p.read_text(encoding="utf-8", errors="replace")
                   for p in (root / "tests/providers").rglob("*") if p.suffix in {".cpp", ".h"}):
            found.append(f"{case}: no test under tests/providers/ includes its room (providers/{name}/)")
        texts = "".join(p.read_text(encoding="utf-8") for p in room.glob("*Texts.inc"))
        names = [re.sub(r"\s*\(.*\)$", "", n) for n in DISPLAY_NAME.findall(texts)]
        if not names or names[0] not in opening:
            found.append(f"{case}: README.md's opening paragraph does not name it ({names[0] if names else 'no display name'})")
        if (any(KEYED_ADAPTER.search(p.read_text(encoding="utf-8")) for p in room.glob("*.h"))
                and not re.search(rf"\bAIProviderType::{case}\b", cases)):
            found.append(f"{case}: its keyed adapter has no row in {KEYED_CASES}")
        descriptor = "".join(p.read_text(encoding="utf-8") for p in room.glob("*Provider.cpp"))
        if not KEYED.search(descriptor):
            continue
        code = "".join(p.read_text(encoding="utf-8") for p in sorted(room.glob("*.cpp")))
        keys = [v for m in KEY_VARIABLES.findall(code) for v in STRING.findall(m)]
        if not keys:
            found.append(f"{case}: its key variables are not named in its room")
        seeds = root / "fuzz/corpus/keyed_responses" / name
        if not seeds.is_dir() or not any(p.is_file() for p in seeds.iterdir()):
            found.append(f"{case}: no seeds in fuzz/corpus/keyed_responses/{name}/")
        for key in keys:
            if f"`{key}`" not in readme:
                found.append(f"{case}: README.md's table of keys does not name `{key}`")
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = missing(pathlib.Path(argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
