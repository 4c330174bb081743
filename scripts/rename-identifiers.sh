#!/usr/bin/env bash
# Renames the tree's identifiers to the rules of CONTRIBUTING.md (.clang-tidy and scripts/naming.py),
# through the compiler's view of every use: clang-tidy's readability-identifier-naming fixes over the
# Linux build (plug-in, tests, tools, benchmarks) and the Windows-only sources of the mingw-w64 build,
# merged, applied at once, then formatted. Re-runnable: on a converged tree it changes nothing.
# Needs: clang-tidy, clang-apply-replacements, clang-format, python3-yaml, the mingw-w64 compiler.
# --reuse-fixes applies the fixes of the last run again (to a tree reset to what that run saw).
# Afterwards build and test as CONTRIBUTING.md says; the list of renames is left in
# build/naming/renames.txt (kind, old name, new name). A field a parameter or local of its new name could
# hide is used as this->name in that file; a static one keeps its name and goes to
# scripts/naming-pending.txt, which scripts/check-naming.sh lets pass until it is renamed by hand.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
start=$SECONDS
cd "$root"
source "$root/scripts/naming-common.sh"

naming_configure
fixes="$root/build/naming/fixes"
if [ "${1:-}" != "--reuse-fixes" ]; then
rm -rf "$fixes" && mkdir -p "$fixes"
echo "rename-identifiers: clang-tidy over ${#linux_tus[@]} Linux and ${#windows_tus[@]} Windows sources"
tidy_one() {  # clang-tidy arguments..., source: one fixes file per source
  local f="${*: -1}"
  clang-tidy --quiet --config="$tidy_config" --extra-arg=-w --extra-arg=-Wno-error \
    --extra-arg=-fconstexpr-steps=1000000000 --export-fixes="$fixes/$(echo "$f" | md5sum | cut -c1-16).yaml" \
    "$@" >/dev/null 2>&1 || true
}
export -f tidy_one
export tidy_config fixes
export_fixes() {  # clang-tidy arguments..., --, sources
  local args=()
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  [ $# -eq 0 ] && return 0
  printf '%s\n' "$@" | xargs -P "$jobs" -n 1 bash -c 'tidy_one "$@"' _ "${args[@]}"
}
export_fixes -p "$root/build/naming" -- "${linux_tus[@]}"
export_fixes "${windows_args[@]}" -- "${windows_tus[@]}"
fi

echo "rename-identifiers: names renamed, by kind:"
python3 "$root/scripts/naming.py" merge "$fixes" "$root/build/naming/renames.yaml" "$root/scripts/naming-overrides.txt"
mv "$root/build/naming/renames.yaml.names" "$root/build/naming/renames.txt"
{
  echo "# Static fields scripts/rename-identifiers.sh left: their new name is already a name where they are"
  echo "# used. Rename each by hand (qualified with its class) and drop its line; scripts/check-naming.sh"
  echo "# reports every other name that breaks the rules."
  cut -f1,2 "$root/build/naming/renames.yaml.kept"
} >"$root/scripts/naming-pending.txt"
rm "$root/build/naming/renames.yaml.kept"
mkdir -p "$root/build/naming/apply" && rm -f "$root/build/naming/apply/"*
mv "$root/build/naming/renames.yaml" "$root/build/naming/apply/renames.yaml"
clang-apply-replacements "$root/build/naming/apply"

# Namespaces, one per library (CONTRIBUTING.md): the test support's namespaces become one.
namespace_renames=(conf:orvane_test host_test:orvane_test frame_bench:orvane_bench)
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h')
for pair in "${namespace_renames[@]}"; do
  old="${pair%%:*}" new="${pair#*:}"
  mapfile -t hits < <(grep -lE "\\bnamespace $old\\b|\\b$old::" "${sources[@]}" || true)
  [ ${#hits[@]} -gt 0 ] || continue
  echo "  namespace $old -> $new in ${#hits[@]} files"
  sed -i -E "s/\\bnamespace $old\\b/namespace $new/g; s/\\b$old::/$new::/g" "${hits[@]}"
done

bash "$root/scripts/check-format.sh" --fix
echo "rename-identifiers: done in $((SECONDS - start)) s; git diff --stat shows the change"
