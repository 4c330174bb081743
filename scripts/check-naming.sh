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
