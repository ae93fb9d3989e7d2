#!/usr/bin/env bash
# The tree checked out in a folder whose name has spaces and letters beyond
# ASCII: scripts/run configures and builds the program there and starts it
# (--version, --help), the layer checker reads it, and a library in such a
# folder is preloaded as scripts/soak and scripts/bench preload the frame
# probe; and scripts/windows, in a folder whose name has also a "$", quotes,
# "&" and "%", runs with stand-ins for the programs it calls, which check
# every path they are handed (the static libraries' builds and makensis).
# With --web, instead, scripts/web builds the page there (scripts/web --test
# runs it so, having installed emscripten).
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

# ---- scripts/windows: what it hands the compilers, CMake and makensis.
wtree="$work/Jürgen \"Юрий\" \$HOME & 50%"
mkdir -p "$wtree"
(cd "$tree" && tar --exclude=./build -cf - .) | tar -xf - -C "$wtree"
bin="$work/stand-ins"
mkdir -p "$bin"
stand_in() { # name; the script's body on the standard input
    { printf '#!/usr/bin/env bash\nset -euo pipefail\nfail() { echo "$0: $*" >&2; exit 1; }\n'; cat; } >"$bin/$1"
    chmod +x "$bin/$1"
}
stand_in dpkg-query <<<'printf "install ok installed"'
stand_in apt-get <<<'fail "nothing is to be fetched: $*"'
# gcc -c writes each object into the working directory.
stand_in x86_64-w64-mingw32-gcc-posix <<'EOF'
for a; do
    case $a in -*) ;; *) [ -f "$a" ] || fail "no file $a"; : >"$(basename "${a%.c}").o" ;; esac
done
EOF
stand_in x86_64-w64-mingw32-ar <<'EOF'
archive=$2
shift 2
for o; do [ -f "$o" ] || fail "no object $o"; done
: >"$archive"
EOF
stand_in cmake <<'EOF'
case $1 in
--build)
    [ -d "$2" ] || fail "no build folder $2"
    if [ -f "$2/CMakeCache.txt" ]; then
        mkdir -p "$2/packaging/windows" && : >"$2/packaging/windows/ondrel.ico"
    else
        : >"$2/libpng16.a" && : >"$2/pnglibconf.h"
    fi ;;
-S)
    [ -f "$2/CMakeLists.txt" ] || fail "no source $2"
    [ "$3" = -B ] && mkdir -p "$4" || fail "no -B: $*"
    for a; do
        case $a in -DCMAKE_TOOLCHAIN_FILE=* | -DZLIB_LIBRARY=*) [ -f "${a#*=}" ] || fail "no file $a" ;; esac
    done
    if [ "$2" = . ]; then
        printf '%s\n' CMAKE_PROJECT_VERSION:STATIC=1.3.0 BUILD_TESTING:BOOL=OFF >"$4/CMakeCache.txt"
    fi ;;
*) fail "not expected: $*" ;;
esac
EOF
# The zip, with a page whose name NSIS would misread unescaped.
stand_in cpack <<'EOF'
folder=ondrel-1.3.0-win64
mkdir -p "$folder/docs" package
for f in ondrel.exe ondrel.scr LICENSE 'docs/a $b "c".md'; do echo x >"$folder/$f"; done
zip -qr "package/$folder.zip" "$folder" && rm -r "$folder"
EOF
# Paths relative to the working directory; in files.nsh each file's name as
# the program sees it at run time ("$$" a "$", "$\"" a quote) and its path as
# makensis opens it ("$\"" a quote, "$" itself).
stand_in makensis <<'EOF'
[ -f "${!#}" ] || fail "no script ${!#}"
for a; do
    case $a in
    -DFILES=*) [ -d "${a#*=}" ] || fail "no folder $a" ;;
    -DLIST=* | -DICON=*) [ -f "${a#*=}" ] || fail "no file $a" ;;
    -DOUTFILE=*) out=${a#*=} ;;
    esac
done
files=0
while IFS= read -r line; do
    [[ $line =~ ^\ *\!insertmacro\ \$\{MACRO\}\ \"(.*)\"\ \"(.*)\"$ ]] || continue
    name=${BASH_REMATCH[1]} path=${BASH_REMATCH[2]}
    bare=${name//\$\$/}
    bare=${bare//\$\\\"/}
    [[ $bare != *[\$\"]* ]] || fail "unescaped: $name"
    name=${name//\$\\\"/\"} path=${path//\$\\\"/\"}
    name=${name//\$\$/\$}
    [ -f "$path" ] || fail "no file $path"
    [ "$name" = "$(echo "${path#*/}" | tr / '\\')" ] || fail "$name is not $path"
    files=$((files + 1))
done <files.nsh
[ "$files" -eq 3 ] || fail "$files files in files.nsh"
: >"$out"
EOF
# What a run before would have left: freeglut built, and each picture
# library built but zlib and libpng's, whose sources are stand-ins.
deps="$wtree/build-windows/deps"
mkdir -p "$deps/freeglut/lib/cmake/FreeGLUT" "$deps/pictures/built" "$deps/picture-sources/zlib-1.0/debian" \
    "$deps/picture-sources/libpng1.6-1.0/debian"
: >"$deps/freeglut/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake"
for package in $(sed -n 's/^picture_packages=(\(.*\))$/\1/p' "$wtree/scripts/windows"); do
    echo 1.0 >"$deps/pictures/built/$package"
done
for package in zlib libpng1.6; do
    rm "$deps/pictures/built/$package"
    echo "$package (1.1-1) bookworm; urgency=medium" >"$deps/picture-sources/$package-1.0/debian/changelog"
done
for f in $(sed -n '/^build_zlib()/,/^}/p' "$wtree/scripts/windows" | grep -o '[a-z0-9_]*\.[ch]\b') CMakeLists.txt; do
    : >"$deps/picture-sources/zlib-1.0/$f"
done
for f in CMakeLists.txt png.h pngconf.h; do : >"$deps/picture-sources/libpng1.6-1.0/$f"; done
run_windows() { (cd "$wtree" && PATH="$bin:$PATH" ONDREL_CACHE= scripts/windows) >"$work/out" 2>&1 || { cat "$work/out"; return 1; }; }
written() { test -f "$deps/pictures/lib/libz.a" && test -f "$deps/pictures/lib/libpng16.a" &&
    test -f "$wtree/build-windows/package/ondrel-1.3.0-setup.exe"; }
check "scripts/windows hands every path whole to the compilers, CMake and makensis" run_windows
check "... the libraries built and the setup program written" written
[ "$failures" -eq 0 ]
