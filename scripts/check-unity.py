#!/usr/bin/env python3
"""Checks that the files a unity build merges into one unit can share it.

A unity build compiles several source files as one translation unit. Names a
file declares at namespace scope (file-local helpers in an anonymous
namespace, static functions, constants, types, using-declarations) then meet
the names of the other files of the batch: two definitions of one name stop
the compile, but two functions of one name and other parameters become one
overload set, and a call that picked its own file's function may pick the
other file's without a word. A `using namespace` at file scope reaches every
file merged after it.

A name a file declares can also meet a header that only another file of the
batch includes: a file-local `kText` in one file hides, or makes ambiguous,
the `theme::kText` another file reads through its using-directive.

This check reads the merged units CMake wrote into a build folder
(*/Unity/unity_*.cxx), scans each merged source for the names it declares at
namespace scope, and fails when two files of one unit declare the same name,
when a file declares a name that a project header declares and another file
of the unit brings in, or when a using-directive at file scope reaches a later
file of the unit that does not say the same.

    check-unity.py BUILD_DIR

Declarations are found by a scan of the source's tokens, not a compiler: the
tree's layout (clang-format, one declaration a statement) is what it reads.
Out-of-line members (`Type::name(...)`) and definitions of names a header
declares in a named namespace (`vx::app::name(...)`) are not file-local and
are skipped.
"""

import os
import re
import sys
from collections import defaultdict

TOKEN = re.compile(
    r"""
    (?P<raw>R"(?P<delim>[^(\s]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<string>"(?:\\.|[^"\\\n])*")
  | (?P<char>'(?:\\.|[^'\\\n])*')
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*(?:.|\n)*?\*/)
  | (?P<directive>^[ \t]*\#(?:[^\n]*\\\n)*[^\n]*)
  | (?P<ident>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<number>[0-9][0-9A-Za-z_.']*)
  | (?P<scope>::)
  | (?P<punct>[{}()\[\];=<>,:~&*])
  | (?P<space>\s+)
  | (?P<other>.)
    """,
    re.VERBOSE | re.MULTILINE,
)

KEYWORDS = {
    "const", "constexpr", "constinit", "static", "inline", "extern", "thread_local", "mutable", "volatile",
    "unsigned", "signed", "long", "short", "int", "char", "bool", "double", "float", "void", "auto",
    "struct", "class", "enum", "union", "typename", "template", "using", "typedef", "namespace", "operator",
    "noexcept", "override", "final", "decltype", "explicit", "friend", "virtual", "return", "sizeof",
    "alignas", "nullptr", "true", "false", "default", "delete", "new", "this", "public", "private",
    "protected", "if", "else", "for", "while", "do", "switch", "case", "break", "continue", "try", "catch",
    "throw", "requires", "concept", "static_assert", "Q_OBJECT", "Q_GADGET", "Q_ENUM", "Q_NAMESPACE",
}


def tokens(text):
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        if kind in ("space", "line_comment", "block_comment", "directive"):
            continue
        if kind == "raw":
            kind = "string"
        yield kind, match.group(0), text.count("\n", 0, match.start()) + 1


def declared_name(statement):
    """The name a namespace-scope statement declares, or None."""
    toks = [t for t in statement if t[0] != "string"]
    # Drop template heads: template < ... >.
    while len(toks) >= 2 and toks[0][1] == "template" and toks[1][1] == "<":
        depth, i = 0, 1
        while i < len(toks):
            if toks[i][1] == "<":
                depth += 1
            elif toks[i][1] == ">":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        toks = toks[i + 1:]
    if not toks:
        return None
    words = [t[1] for t in toks]
    if words[-1] in (";", "=", "{"):
        words = words[:-1]
    if not words:
        return None
    if words[0] == "using":
        if len(words) > 1 and words[1] == "namespace":
            return ("using namespace", "".join(words[2:]))
        if len(words) > 1 and statement[-1][1] == "=":
            return ("alias", words[1])  # using Name = ...: harmless when repeated alike
        return ("name", words[-1], "".join(words[1:]))  # using a::b;: harmless when repeated
    if words[0] in ("struct", "class", "enum", "union") or (words[0] == "typedef"):
        if words[0] == "typedef":
            return ("name", words[-1])
        i = 1
        if i < len(words) and words[i] in ("class", "struct"):
            i += 1
        while i < len(words) and (words[i] in ("alignas",) or words[i] == "["):
            i += 1
        if i < len(words) and toks[i][0] == "ident":
            # enum class X : int, struct X final
            name = words[i]
            if i + 1 < len(words) and words[i + 1] in ("::", "<"):
                return None  # a member class defined out of line, a specialisation
            # A variable of a struct type declared with it: struct X { } x; -> X
            return ("name", name)
        return None
    # Function or variable: the identifier before the first ( or =, { or [.
    depth = 0
    for i, (kind, value, _) in enumerate(toks):
        if value == "<":
            depth += 1
        elif value == ">":
            depth = max(0, depth - 1)
        if depth:
            continue
        if value in ("(", "=", "{", "[", ";"):
            if i == 0:
                return None
            prev = toks[i - 1]
            if prev[1] == "operator" or (i >= 2 and toks[i - 2][1] == "operator"):
                return None
            if prev[0] != "ident" or prev[1] in KEYWORDS:
                return None
            if i >= 2 and toks[i - 2][1] in ("::", "~"):
                return None  # Type::member, ns::function, a destructor
            if value == "(" and i == 1:
                return None  # a macro's use: NAME(...)
            return ("name", prev[1])
    return None


def namespace_scope_names(path):
    """(name, line) pairs of what the file declares at namespace scope, and its using-directives."""
    with open(path, encoding="utf-8", errors="replace") as handle:
        text = handle.read()
    found, usings = [], []
    stack = []  # "ns" or "block" per open brace
    names_ = []  # the name of each open namespace ("" when anonymous)
    statement = []
    paren = 0
    toks = list(tokens(text))
    i = 0
    while i < len(toks):
        kind, value, line = toks[i]
        at_scope = all(kind_ == "ns" for kind_ in stack)
        if not at_scope:
            if value == "{":
                stack.append("block")
            elif value == "}":
                stack.pop()
                if all(kind_ == "ns" for kind_ in stack):
                    # The end of a function body or class at namespace scope,
                    # unless a declarator follows: struct X { } x;
                    if i + 1 < len(toks) and toks[i + 1][1] in (";",):
                        i += 1
                    elif i + 1 < len(toks) and toks[i + 1][0] == "ident" and stack_kind_was_type(statement):
                        pass
                    else:
                        statement = []
            i += 1
            continue
        if value == "(":
            paren += 1
        elif value == ")":
            paren -= 1
        if value == "namespace" and paren == 0 and not statement:
            # namespace a::b { ... }, namespace { ... }, namespace x = y;
            j = i + 1
            while j < len(toks) and toks[j][1] not in ("{", ";", "="):
                j += 1
            if j < len(toks) and toks[j][1] == "{":
                stack.append("ns")
                names_.append("".join(t[1] for t in toks[i + 1:j] if t[1] != "inline"))
                i = j + 1
                continue
        if value == "extern" and i + 1 < len(toks) and toks[i + 1][0] == "string" and not statement:
            if i + 2 < len(toks) and toks[i + 2][1] == "{":
                stack.append("ns")
                names_.append("")
                i += 3
                continue
        if value == "}" and paren == 0:
            if stack:
                stack.pop()
                names_.pop()
            statement = []
            i += 1
            continue
        statement.append((kind, value, line))
        if paren == 0 and value in ("{", ";", "="):
            name = declared_name(statement)
            if name:
                what, text_ = name[0], name[1]
                scope = "::".join(n for n in names_ if n)
                if what == "using namespace":
                    usings.append((text_, statement[0][2]))
                else:
                    same = name[2] if len(name) > 2 else None
                    if what == "alias":
                        same = alias_text(toks, i)
                    local = "" in names_ or statement[0][1] == "static"
                    found.append((f"{scope}::{text_}" if scope else text_, statement[0][2], same, local))
            if value == "{":
                stack.append("block")
            elif value == "=":
                # Skip the initializer to its semicolon.
                depth = 0
                i += 1
                while i < len(toks):
                    v = toks[i][1]
                    if v in ("(", "{", "["):
                        depth += 1
                    elif v in (")", "}", "]"):
                        depth -= 1
                    elif v == ";" and depth == 0:
                        break
                    i += 1
            statement = []
        i += 1
    return found, usings


def alias_text(toks, i):
    """The text of an alias's type, from the = at toks[i] to its semicolon."""
    j = i + 1
    while j < len(toks) and toks[j][1] != ";":
        j += 1
    return "alias " + "".join(t[1] for t in toks[i + 1:j])


def entity(name, same):
    """What a declaration names: an alias or a using-declaration names its target."""
    if same is None:
        return name
    return same[len("alias "):] if same.startswith("alias ") else same


def stack_kind_was_type(statement):
    return bool(statement) and statement[0][1] in ("struct", "class", "enum", "union")


UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)
QUOTED_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE_ROOTS = [os.path.join(ROOT, *p) for p in (("app",), ("core",), ("core", "include"), ("app", "tests"),
                                                    ("core", "tests"), ("bench",), ("runner",))]
_closures = {}
_scans = {}


def scan(path):
    if path not in _scans:
        _scans[path] = namespace_scope_names(path)
    return _scans[path]


def direct_includes(path):
    with open(path, encoding="utf-8", errors="replace") as handle:
        text = handle.read()
    found = []
    for name in QUOTED_INCLUDE.findall(text):
        for folder in [os.path.dirname(path)] + INCLUDE_ROOTS:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                found.append(candidate)
                break
    return found


def project_headers(path):
    """The project's headers a file includes, directly or through others."""
    if path in _closures:
        return _closures[path]
    _closures[path] = set()  # a cycle stops here
    seen = set()
    for header in direct_includes(path):
        if header.endswith(".moc"):
            continue
        seen.add(header)
        seen |= project_headers(header)
    _closures[path] = seen
    return seen


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = sys.argv[1]
    units = []
    for folder, _, files in os.walk(build):
        if os.path.basename(folder) != "Unity":
            continue
        for name in sorted(files):
            if name.startswith("unity_") and name.endswith((".cxx", ".cpp")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as handle:
                    sources = [s for s in UNITY_INCLUDE.findall(handle.read()) if s.endswith(".cpp")]
                if len(sources) > 1:
                    units.append((path, sources))
    if not units:
        print(f"check-unity: no merged units under {build}", file=sys.stderr)
        return 2
    root = ROOT
    failures = 0
    for unit, sources in units:
        owners = defaultdict(list)
        scanned = [(source, *scan(source)) for source in sources]
        brought = {source: project_headers(source) for source in sources}
        for source, names, _ in scanned:
            others = set().union(*(brought[o] for o in sources if o != source)) - brought[source]
            own = {name for header in brought[source] for name, *_ in scan(header)[0]}
            for header in sorted(others):
                declared = defaultdict(set)
                for name, _, same, _ in scan(header)[0]:
                    declared[name.split("::")[-1]].add(entity(name, same))
                for name, line, same, local in names:
                    if not local and name in own:
                        continue  # the definition of a name its own header declares
                    hits = declared.get(name.split("::")[-1])
                    # A file-local name is never the header's entity.
                    if hits and (local and same is None or hits != {entity(name, same)}):
                        rel = os.path.relpath(source, root)
                        print(f"{rel}:{line}: '{name}' is also declared by {os.path.relpath(header, root)}, "
                              f"which other files of {os.path.relpath(unit, build)} include")
                        failures += 1
        for index, (source, names, usings) in enumerate(scanned):
            rel = os.path.relpath(source, root)
            for name, line, same, _ in names:
                owners[name].append((rel, line, same))
            for target, line in usings:
                # Harmless where every later file of the unit says the same.
                reached = [os.path.relpath(later, root) for later, _, later_usings in scanned[index + 1:]
                           if target not in {t for t, _ in later_usings}]
                if reached:
                    print(f"{rel}:{line}: 'using namespace {target}' at file scope reaches {', '.join(reached)}")
                    failures += 1
        for name, places in sorted(owners.items()):
            files = {rel for rel, _, _ in places}
            targets = {same for _, _, same in places}
            if len(files) > 1 and (None in targets or len(targets) > 1):
                where = ", ".join(f"{rel}:{line}" for rel, line, _ in places)
                print(f"'{name}' is declared by more than one file of {os.path.relpath(unit, build)}: {where}")
                failures += 1
    if failures:
        print(f"check-unity: {failures} clash(es); give each file's own names its own spelling", file=sys.stderr)
        return 1
    print(f"check-unity: {len(units)} merged units, no clashes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
