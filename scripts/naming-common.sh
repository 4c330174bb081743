# Shared by scripts/rename-identifiers.sh and scripts/check-naming.sh (sourced; $root is the tree).
# Configures compile databases (configure only, nothing is built): the Linux tree with its tests,
# tools and benchmarks in build/naming, and the mingw-w64 tree with its tests in build/naming-win for
# the Windows-only sources. Sets: tidy_config (the .clang-tidy options with fields reported as
# lower_case, see scripts/naming.py), linux_tus and windows_tus (the sources clang-tidy reads),
# windows_args (clang-tidy arguments for the Windows ones).

naming_configure() {
  cmake -S "$root" -B "$root/build/naming" -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=ON \
    -DORVANE_BUILD_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  cmake -S "$root" -B "$root/build/naming-win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

  # Our own C++ sources only: not the C files (they implement C interfaces), not generated ones. The
  # Windows pass reads the Windows-only sources and the shared ones with Windows-only branches.
  local list='
import json, os, sys
root = os.path.realpath(sys.argv[1])
skip = set(sys.argv[3:])
for e in json.load(open(sys.argv[2])):
    f = os.path.realpath(os.path.join(e["directory"], e["file"]))
    if f.startswith(root + "/") and not f.startswith(root + "/build/") and f.endswith(".cpp") and (
            f not in skip or "_WIN32" in open(f, encoding="utf-8").read()):
        print(f)'
  mapfile -t linux_tus < <(python3 -c "$list" "$root" "$root/build/naming/compile_commands.json" | sort -u)
  mapfile -t windows_tus < <(python3 -c "$list" "$root" "$root/build/naming-win/compile_commands.json" \
    "${linux_tus[@]}" | sort -u)

  # clang parses the Windows sources for the mingw-w64 target with g++'s C++ headers.
  windows_args=(-p "$root/build/naming-win" --extra-arg=--target=x86_64-w64-mingw32)
  local dir
  while read -r dir; do
    windows_args+=("--extra-arg=-isystem$dir")
  done < <(echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 |
    sed -n '/#include <...> search starts/,/End of search/p' | grep '^ /.*/include/c++')

  tidy_config="$(sed -E 's/(readability-identifier-naming\.(Constant)?MemberCase, value: )camelBack/\1lower_case/' \
    "$root/.clang-tidy")"
}

# clang-tidy over the given sources, two at a time per core; extra clang-tidy arguments first, then --,
# then the sources. GCC's builtins clang lacks stay unknown to clang (-w and no -Werror: only names
# matter); the kernels' compile-time tables need more constexpr steps than clang allows by default.
naming_tidy() {
  local args=()
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  [ $# -eq 0 ] && return 0
  printf '%s\n' "$@" | xargs -P "$jobs" -n 4 clang-tidy --quiet --config="$tidy_config" \
    --extra-arg=-w --extra-arg=-Wno-error --extra-arg=-fconstexpr-steps=1000000000 "${args[@]}" 2>/dev/null || true
}
