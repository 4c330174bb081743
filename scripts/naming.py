#!/usr/bin/env python3
"""Helper of scripts/rename-identifiers.sh and scripts/check-naming.sh.

clang-tidy's readability-identifier-naming knows cases and fixed prefixes but cannot say "a field has
no m prefix": camelBack accepts mWidth. So both scripts run it with fields checked as lower_case,
which reports every field, and this helper decides fields itself: a field is right when it is
camelBack without an m prefix; its new name drops the m prefix or trailing underscore and turns the
rest into camelBack. Every other kind of name keeps clang-tidy's verdict and fix.

  naming.py merge FIXES_DIR OUT.yaml [OVERRIDES]
                                        merges the fixes clang-tidy exported, rewrites the fields'
                                        ones, prints the renames by kind; OVERRIDES (kind TAB old
                                        TAB new) names what would clash under its rule name
  naming.py check [PENDING] < clang-tidy-output
                                        prints the names that break the rules and fails if any, but
                                        for those PENDING lists (kind TAB name: fields the renaming
                                        left for a hand rename)
"""
import collections
import keyword
import os
import re
import sys

import yaml

DIAG = re.compile(r"invalid case style for (?P<kind>[a-z ]+?) '(?P<name>[^']+)'")
LINE = re.compile(r"^(?P<loc>[^ ]+:\d+:\d+): warning: invalid case style for (?P<kind>[a-z ]+?) '(?P<name>[^']+)'")
CAMEL_BACK = re.compile(r"^[a-z][a-zA-Z0-9]*$")
M_PREFIX = re.compile(r"^m[A-Z]")
# Names a field cannot take: C++ keywords.
CXX_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
union unsigned using virtual void volatile wchar_t while xor xor_eq""".split())


TYPE_KINDS = ("class", "struct", "union", "enum", "typedef", "type alias")


def is_field(kind):
    return kind.endswith("member")


def field_ok(name):
    return bool(CAMEL_BACK.match(name)) and not M_PREFIX.match(name)


def camel_back(words):
    out = []
    for i, w in enumerate(words):
        if not w:
            continue
        if i == 0:
            # Leading capitals are one word: FGColor -> fgColor, RECT -> rect, IOConfigs -> ioConfigs.
            m = re.match(r"^([A-Z]+)(?=[A-Z][a-z])|^([A-Z]+)(?![a-z])|^([A-Z])", w)
            if m:
                head = m.group(0)
                w = head.lower() + w[len(head):]
            out.append(w)
        else:
            out.append(w[0].upper() + w[1:])
    return "".join(out)


def field_name(name):
    core = name
    if M_PREFIX.match(core):
        core = core[1:]
    core = core.strip("_")
    new = camel_back(core.split("_"))
    if new in CXX_KEYWORDS or keyword.iskeyword(new):
        new += "Value"
    return new


def needs_this(text, offset, length):
    """Whether a field's use at offset is a plain one that a parameter or local could hide: not a
    member access (a.x, p->x, A::x), not a name in a constructor's initialiser list (: x(...), , x{...})."""
    before = text[:offset].rstrip()
    while b"//" in before[before.rfind(b"\n") + 1:]:  # a comment ends the line before
        before = before[:before.rfind(b"//")].rstrip()
    after = text[offset + length:].lstrip()
    if before.endswith((b".", b"->", b"::")):
        return False
    if (before.endswith(b",") or (before.endswith(b":") and not before.endswith(b"::"))) and after[:1] in (b"(", b"{"):
        return False
    return True


def merge(fixes_dir, out_path, overrides_path=None):
    overrides = {}
    if overrides_path and os.path.exists(overrides_path):
        with open(overrides_path) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    kind, old, new = line.rstrip("\n").split("\t")[:3]
                    overrides[(kind, old)] = new
    renames = collections.defaultdict(dict)  # kind -> {old: new}
    entries = []
    kept = []
    seen = set()
    merged = []
    texts = {}

    def text_at(path, offset, length):
        if path not in texts:
            with open(path, "rb") as f:
                texts[path] = f.read()
        return texts[path][offset:offset + length].decode()
    for fname in sorted(os.listdir(fixes_dir)):
        if not fname.endswith(".yaml"):
            continue
        with open(os.path.join(fixes_dir, fname)) as f:
            doc = yaml.load(f, Loader=getattr(yaml, "CSafeLoader", yaml.SafeLoader))
        if not doc:
            continue
        for diag in doc.get("Diagnostics") or []:
            msg = diag.get("DiagnosticMessage", {})
            m = DIAG.search(msg.get("Message", ""))
            if not m:
                continue
            kind, old = m.group("kind"), m.group("name")
            reps = msg.get("Replacements") or []
            if is_field(kind):
                if field_ok(old):
                    continue
                new = field_name(old)
                if new == old:
                    continue
                reps = [dict(r, ReplacementText=new) for r in reps]
            else:
                if not reps:
                    continue
                new = reps[0]["ReplacementText"]
                if kind == "enum" and not re.match(r"^E[A-Z][a-z0-9]", old):
                    # clang-tidy reads the E of ErrorStream as the prefix (ERrorStream).
                    new = "E" + old
                    reps = [dict(r, ReplacementText=new) for r in reps]
                if kind == "scoped enum constant" and re.match(r"^k[A-Z]", old):
                    # Scoped enumerators drop the k of unscoped ones: ECase::kDefaults -> ECase::Defaults.
                    new = old[1:]
                    reps = [dict(r, ReplacementText=new) for r in reps]
            if (kind, old) in overrides:
                new = overrides[(kind, old)]
                reps = [dict(r, ReplacementText=new) for r in reps]
                if new == old:  # kept for a hand rename
                    kept.append(f"{kind}\t{old}\t{new}")
                    continue
            decl = (os.path.realpath(msg.get("FilePath", "")), msg.get("FileOffset"))
            entries.append((kind, old, new, reps, decl))

    # A field whose new name is already a name in a file it is used in (a parameter, a local) could be
    # hidden there (mType = type would become type = type): in such a file its plain uses become
    # this->type. A static field would need its class's name: it keeps its name for a hand rename.
    tokens = collections.defaultdict(set)
    for kind, old, new, reps, decl in entries:
        for r in reps:
            path = os.path.realpath(r["FilePath"])
            if path not in tokens:
                tokens[path] = set(re.findall(rb"[A-Za-z_][A-Za-z0-9_]*", text_at(path, 0, 1 << 30).encode()))
            if not is_field(kind):
                tokens[path].add(new.encode())
    field_targets = collections.defaultdict(collections.Counter)
    for kind, old, new, reps, decl in entries:
        if is_field(kind):
            for path in {os.path.realpath(r["FilePath"]) for r in reps}:
                field_targets[path][new] += 1
    for kind, old, new, reps, decl in entries:
        if is_field(kind):
            paths = {os.path.realpath(r["FilePath"]) for r in reps}
            clashing = {p for p in paths if new.encode() in tokens[p] or field_targets[p][new] > 1}
            if clashing and kind.startswith("class"):
                kept.append(f"{kind}\t{old}\t{new}")
                continue
        else:
            clashing = set()
        renames[kind][old] = new
        for r in reps:
            key = (os.path.realpath(r["FilePath"]), r["Offset"], r["Length"])
            if key in seen:
                continue
            was = text_at(*key)
            if was in ("&", "="):
                # clang-tidy 14 puts a renamed variable's fix on a lambda's capture default.
                continue
            if was != old:
                sys.exit(f"naming: {key[0]}:{key[1]} holds {was!r} where {old!r} was to be renamed")
            seen.add(key)
            text = r["ReplacementText"]
            if key[0] in clashing and key[:2] != decl and needs_this(texts[key[0]], *key[1:]):
                text = "this->" + text
            merged.append({"FilePath": key[0], "Offset": r["Offset"], "Length": r["Length"], "ReplacementText": text})
    # clang-tidy 14 renames a type at a using-declaration (using ns::Kind;) but not the uses through it:
    # in a file with such a declaration, every other whole-word use of the old name is that type.
    for kind, old, new, reps, decl in entries:
        if kind not in TYPE_KINDS or renames[kind].get(old) != new:
            continue
        for path in {os.path.realpath(r["FilePath"]) for r in reps}:
            text = text_at(path, 0, 1 << 30)
            if not re.search(r"^\s*using\s+[\w:]*::" + re.escape(old) + r"\s*;", text, re.M):
                continue
            for m in re.finditer(r"(?<![\w.>])" + re.escape(old) + r"\b", text):
                key = (path, len(text[:m.start()].encode()), len(old))
                if key not in seen:
                    seen.add(key)
                    merged.append({"FilePath": path, "Offset": key[1], "Length": key[2], "ReplacementText": new})
    with open(out_path, "w") as f:
        yaml.dump({"MainSourceFile": "", "Replacements": merged}, f, sort_keys=False,
                  Dumper=getattr(yaml, "CSafeDumper", yaml.SafeDumper))
    total = 0
    for kind in sorted(renames):
        print(f"  {len(renames[kind]):4d} {kind}")
        total += len(renames[kind])
    print(f"  {total:4d} names in all, {len(merged)} places")
    print(f"  {len(set(kept)):4d} fields kept: their new name is taken where they are used ({out_path}.kept)")
    with open(out_path + ".kept", "w") as f:
        f.write("".join(k + "\n" for k in sorted(set(kept))))
    with open(out_path + ".names", "w") as f:
        for kind in sorted(renames):
            for old, new in sorted(renames[kind].items()):
                f.write(f"{kind}\t{old}\t{new}\n")


def check(pending_path=None):
    pending = set()
    if pending_path and os.path.exists(pending_path):
        with open(pending_path) as f:
            pending = {tuple(l.rstrip("\n").split("\t")[:2]) for l in f if l.strip() and not l.startswith("#")}
    bad = set()
    waiting = set()
    for line in sys.stdin:
        m = LINE.match(line)
        if not m:
            continue
        if is_field(m.group("kind")) and field_ok(m.group("name")):
            continue
        name = m.group("name")
        if (m.group("kind"), name) in pending:
            waiting.add((m.group("kind"), name))
            continue
        want = field_name(name) if is_field(m.group("kind")) else None
        bad.add(f"{m.group('loc')}: {m.group('kind')} '{name}'" + (f" (should be '{want}')" if want else ""))
    for b in sorted(bad):
        print(b)
    if waiting:
        print(f"check-naming: {len(waiting)} name(s) listed in {pending_path} still to rename", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) in (4, 5) and sys.argv[1] == "merge":
        merge(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) == 5 else None)
    elif len(sys.argv) in (2, 3) and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2] if len(sys.argv) == 3 else None))
    else:
        sys.exit(__doc__)
