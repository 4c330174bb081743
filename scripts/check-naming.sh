#!/usr/bin/env bash
# Fails when a name in the tree breaks the rules of CONTRIBUTING.md (.clang-tidy, fields by
# scripts/naming.py): clang-tidy over every C++ source of the Linux build (plug-in, tests, tools,
# benchmarks) and the Windows-only ones. scripts/rename-identifiers.sh fixes what it reports. The fields
# scripts/naming-pending.txt lists (those the renaming cannot rename safely) wait for a hand rename.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
start=$SECONDS
cd "$root"
source "$root/scripts/naming-common.sh"

naming_configure
if [ "${1:-}" = "--changed" ] && ! git rev-parse -q --verify "${2:-}^{commit}" >/dev/null; then
  echo "check-naming: no revision '${2:-}' to compare with: every source"
elif [ "${1:-}" = "--changed" ]; then
  base="$2"
  mapfile -t changed < <({ git diff --name-only "$(git merge-base "$base" HEAD)"; git ls-files --others --exclude-standard; } |
    grep -E '\.(cpp|h)$' | sort -u)
  # A header counts as changed when it includes a changed one, to the fixed point.
  keep_changed() {  # sources...: those changed or including a changed header
    python3 - "$root" "${changed[@]}" -- "$@" <<'PY'
import os, re, subprocess, sys
root, args = sys.argv[1], sys.argv[2:]
cut = args.index("--")
changed, tus = {os.path.join(root, f) for f in args[:cut]}, args[cut + 1:]
headers = [os.path.join(root, f) for f in subprocess.check_output(["git", "-C", root, "ls-files", "*.h"], text=True).split()]
def includes(path):
    with open(path, errors="replace") as f:
        return set(re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M))
def hit(path):
    return any(any(os.path.join(root, i) == c or c.endswith("/" + i) for c in changed) for i in includes(path))
grew = True
while grew:
    grew = False
    for h in headers:
        if h not in changed and os.path.exists(h) and hit(h):
            changed.add(h)
            grew = True
for tu in tus:
    if tu in changed or hit(tu):
        print(tu)
PY
  }
  mapfile -t linux_tus < <(keep_changed "${linux_tus[@]}")
  mapfile -t windows_tus < <(keep_changed "${windows_tus[@]}")
fi
out="$root/build/naming/check.txt"
{
  naming_tidy -p "$root/build/naming" -- "${linux_tus[@]}"
  naming_tidy "${windows_args[@]}" -- "${windows_tus[@]}"
} >"$out"
if ! python3 "$root/scripts/naming.py" check "$root/scripts/naming-pending.txt" <"$out" >"$out.bad"; then
  echo "check-naming: $(wc -l <"$out.bad") name(s) break the rules (bash scripts/rename-identifiers.sh):" >&2
  sed 's/^/  /' "$out.bad" >&2
  exit 1
fi
echo "check-naming: $(( ${#linux_tus[@]} + ${#windows_tus[@]} )) sources checked in $((SECONDS - start)) s"
