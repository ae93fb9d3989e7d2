#!/usr/bin/env bash
# The tree checked out in a folder whose name has spaces and letters beyond
# ASCII: scripts/run configures and builds the program there and starts it
# (--version, --help), the layer checker reads it, and a library in such a
# folder is preloaded as scripts/soak and scripts/bench preload the frame
# probe. With --web, instead, scripts/web builds the page there (scripts/web
# --test runs it so, having installed emscripten).
set -euo pipefail
web=0
[ "${1:-}" = --web ] && web=1
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
tree="$work/Ondrel tëst Юрий"
mkdir -p "$tree"
# The tracked files as they stand, or the whole tree without its builds.
if git -C "$source_root" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$source_root" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - -cf -) | tar -xf - -C "$tree"
else
    (cd "$source_root" && tar --exclude='./build*' --exclude=node_modules -cf - .) | tar -xf - -C "$tree"
fi

failures=0
check() { # name, then a command that must succeed
    local name=$1
    shift
    if "$@"; then echo "ok: $name"; else
        echo "FAIL: $name"
        failures=$((failures + 1))
    fi
}
run_in_tree() { (cd "$tree" && "$@") >"$work/out" 2>&1 || { cat "$work/out"; return 1; }; }

if [ "$web" = 1 ]; then
    check "scripts/web --build builds the page there" run_in_tree scripts/web --build
    check "... with the pictures packed" test -s "$tree/build-web/site/index.data"
    check "... and the wallpapers beside it" test -s "$tree/build-web/ondrel-lively.zip" -a \
        -s "$tree/build-web/wallpaper-engine/index.html"
    [ "$failures" -eq 0 ]
    exit
fi

check "scripts/run builds the program and it answers --version" \
    bash -c "cd '$tree' && [ \"\$(scripts/run --version 2>/dev/null | tail -1)\" = 'ondrel $(
        sed -n 's/^project(Ondrel VERSION \([0-9.]*\).*/\1/p' "$source_root/CMakeLists.txt")' ]"
check "... and --help, from the same build" bash -c "cd '$tree' && scripts/run --help | grep -q -- --window-id"
check "the layer checker reads the tree" run_in_tree scripts/check-layers

# A library whose constructor leaves a mark, preloaded from a folder with a space.
mkdir -p "$tree/build/pre load"
printf '#include <cstdio>\n#include <cstdlib>\n__attribute__((constructor)) static void Mark() {\n    if (FILE* f = fopen(getenv("MARK"), "w")) fclose(f);\n}\n' >"$work/mark.cpp"
g++ -shared -fPIC -o "$tree/build/pre load/libmark.so" "$work/mark.cpp"
check "exec_preloaded preloads a library from a folder with a space, without a word from ld.so" \
    bash -c "cd '$tree' && source scripts/lib.sh &&
             [ -z \"\$(MARK='$work/marked' exec_preloaded 'build/pre load/libmark.so' true 2>&1)\" ] &&
             [ -e '$work/marked' ]"
[ "$failures" -eq 0 ]
