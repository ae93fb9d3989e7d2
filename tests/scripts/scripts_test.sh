#!/usr/bin/env bash
# scripts/lib.sh, scripts/run, scripts/test and scripts/windows in a copy of
# the scripts, with stand-ins on PATH for the commands they call (apt-get,
# dpkg-query, sudo, clang++, cmake, ctest, cpack) and for scripts/fuzz, soak,
# bench, web and windows, each writing its arguments to a log: apt waits for the
# package lock, clang's fuzzing runtime is an optional step whose failure skips
# only the fuzzing, scripts/run and scripts/test build in folders of their own,
# and scripts/windows builds the freeglut apt-get source unpacked, refusing
# one too old.
set -euo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
log=$work/log
bin=$work/bin
mkdir -p "$bin" "$work/repo/scripts"
cp "$source_root"/scripts/{lib.sh,run,test} "$work/repo/scripts/"

# A stand-in: logs "name arguments", then runs its body.
stub() {
    printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n%s\n' "$1" "$log" "$2" >"$bin/$1"
    chmod +x "$bin/$1"
}
# Packages named in $work/absent are not installed; apt-get installs them,
# except those named in $work/unavailable. A libclang-rt package installed
# gives clang++ its fuzzing runtime.
stub dpkg-query 'for p; do :; done; grep -qx "$p" '"$work"'/absent && exit 1; echo "install ok installed"'
stub apt-get '[[ " $* " == *" install "* ]] || exit 0
for p; do
    [[ $p == -* || $p == install ]] && continue
    grep -qx "$p" '"$work"'/unavailable && exit 100
    sed -i "/^$p\$/d" '"$work"'/absent
    [[ $p == libclang-rt* ]] && touch '"$work"'/fuzzer
done; exit 0'
stub sudo 'exec "$@"'
stub clang++ '[ "$1" = -dumpversion ] && { echo 14.0.6; exit 0; }
[[ " $* " == *" -fsanitize=fuzzer "* ]] && ! [ -e '"$work"'/fuzzer ] && exit 1; exit 0'
# cmake -S . -B dir makes dir; cmake --build dir leaves a program there.
stub cmake 'while [ $# -gt 0 ]; do
    case "$1" in
    -B) mkdir -p "$2"; touch "$2/CMakeCache.txt"; shift ;;
    --build) mkdir -p "$2/packaging/windows"; printf "#!/bin/sh\necho ondrel ran\n" >"$2/ondrel"; chmod +x "$2/ondrel"
        touch "$2/packaging/windows/ondrel.ico"; shift ;; # the setup program takes the icon the build made
    esac; shift
done'
stub ctest 'echo "ctest in ${PWD##*/}" >>'"$log"
for script in fuzz soak bench web windows; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$script" "$log" >"$work/repo/scripts/$script"
    chmod +x "$work/repo/scripts/$script"
done
# ONDREL_CACHE empty: the stand-ins' builds never reach the user's cache.
export PATH="$bin:$PATH" ONDREL_TEST_DISPLAY=:99 ONDREL_CACHE=
# As scripts/test itself runs this test, what it passes on to itself goes.
unset ONDREL_TEST_FUZZ ONDREL_TEST_XVFB

# Fresh state: which packages are absent and which cannot be had.
setup() {
    : >"$log"
    rm -rf "$work/fuzzer" "$work"/repo/build*
    printf '%s\n' $1 >"$work/absent"
    printf '%s\n' $2 >"$work/unavailable"
}
failures=0
check() { # name, then a command that must succeed
    local name=$1
    shift
    if "$@"; then echo "ok: $name"; else
        echo "FAIL: $name; log:"
        sed 's/^/    /' "$log"
        failures=$((failures + 1))
    fi
}
logged() { grep -qE -- "$1" "$log"; }
not_logged() { ! grep -qE -- "$1" "$log"; }
# Configure lines for the folder $1 all carry option $2.
configured_with() { logged "^cmake .*-B $1 .*$2( |$)"; }

# ---- lib.sh
setup "pkg-a" ""
(cd "$work/repo" && source scripts/lib.sh && ensure_packages pkg-a pkg-b) >/dev/null
check "every apt-get waits for the package lock" \
    bash -c "grep -q '^apt-get' '$log' && ! grep '^apt-get' '$log' | grep -v -- '-o DPkg::Lock::Timeout=[0-9]'"
check "only the missing package is installed" logged "^apt-get( .*)? install .*pkg-a$"

setup "libclang-rt-dev libclang-rt-14-dev" "libclang-rt-dev"
check "the fuzzing runtime under the release's other name" \
    bash -c "cd '$work/repo' && source scripts/lib.sh && ensure_fuzzer >/dev/null"
check "both names tried, the general one first" \
    bash -c "grep -n 'install.*libclang-rt' '$log' | grep -q 'libclang-rt-dev' &&
             grep 'install.*libclang-rt' '$log' | tail -1 | grep -q 'libclang-rt-14-dev'"

setup "libclang-rt-dev libclang-rt-14-dev" "libclang-rt-dev libclang-rt-14-dev"
check "no fuzzing runtime to be had: ensure_fuzzer fails, quietly" \
    bash -c "cd '$work/repo' && source scripts/lib.sh && ! ensure_fuzzer && [ -z \"\$(ensure_fuzzer 2>&1)\" ]"

# ---- Pipelines under pipefail
# A target listed first in a long help list, as make prints it: a reader that
# leaves at the first match kills cmake writing the rest, and under pipefail
# that reads as no such target (scripts/web then built a second native tree,
# scripts/soak reconfigured the test tree).
mkdir -p "$work/long-help"
printf '#!/usr/bin/env bash\necho "... frame_probe"\nseq 100000 | sed "s/^/... target_/"\n' \
    >"$work/long-help/cmake"
chmod +x "$work/long-help/cmake"
check "a target listed early in a long list is found under pipefail" \
    bash -c "set -euo pipefail; PATH='$work/long-help':\$PATH; cd '$work/repo'; source scripts/lib.sh
             build_has_target build-x frame_probe && ! build_has_target build-x frame_render_fixed &&
             ! build_has_target build-x target_"
check "no script pipes into a reader that leaves early (grep -q, head)" \
    bash -c "! grep -nE '\\| *(grep +-[a-zA-Z]*[qlm]|head)( |$)' '$source_root'/scripts/*"

# ---- scripts/test and scripts/run
setup "libclang-rt-dev" ""
output=$("$work/repo/scripts/test" 2>&1) && status=0 || status=$?
check "scripts/test runs to its end" test "$status" -eq 0
for folder in build-test build-asan build-clang; do
    check "$folder: tests on, benchmarks off, its suite run" bash -c "
        $(declare -f logged configured_with); log='$log'
        configured_with $folder -DBUILD_TESTING=ON && configured_with $folder -DONDREL_BENCH=OFF &&
        logged '^ctest in $folder'"
done
check "the clang suite builds the fuzz target" configured_with build-clang -DONDREL_FUZZ=ON
check "fuzzed and soaked in the Release suite's folder" \
    bash -c "grep -q '^fuzz 60' '$log' && grep -q '^soak 1 build-test' '$log'"
check "the bench's short run on the Release suite's build" grep -q '^bench --smoke --build build-test$' "$log"
check "the web page and the Windows build tested last" \
    bash -c "tail -2 '$log' | tr '\\n' ' ' | grep -qx 'web --test windows --test '"
check "scripts/test leaves build/ alone" not_logged " build( |$)"

: >"$log"
output=$(cd /tmp && "$work/repo/scripts/run" -display :5 2>&1) && status=0 || status=$?
check "scripts/run configures and builds build/ only, without tests, and starts the program" \
    bash -c "[ $status -eq 0 ] && [ '$output' = 'ondrel ran' ] &&
             grep -q '^cmake .*-B build .*-DBUILD_TESTING=OFF' '$log' &&
             ! grep -E '^cmake' '$log' | grep -qvE ' build( |$)'"

setup "libclang-rt-dev libclang-rt-14-dev" "libclang-rt-dev libclang-rt-14-dev"
output=$("$work/repo/scripts/test" 2>&1) && status=0 || status=$?
check "no fuzzing runtime: scripts/test still runs to its end" test "$status" -eq 0
check "... with one line saying the fuzzing is skipped" \
    test "$(grep -ci 'fuzz' <<<"$output")" -eq 1 -a "$(grep -c 'SKIPPED' <<<"$output")" -eq 1
check "... no fuzzing, no fuzz target, the rest run" bash -c "
    $(declare -f logged not_logged configured_with); log='$log'
    not_logged '^fuzz' && configured_with build-clang -DONDREL_FUZZ=OFF &&
    logged '^ctest in build-clang' && logged '^soak 1'"

# ---- scripts/windows: freeglut's source folder as apt-get source unpacks it
mkdir -p "$work/windows/scripts"
cp "$source_root"/scripts/{lib.sh,windows} "$work/windows/scripts/"
# apt-get source unpacks freeglut at the version in $work/freeglut-version,
# any other package at 2.0 (Debian version 2.0-1).
# Its verb is the first word that is no option nor an option's value.
stub apt-get 'for package; do :; done; package=${package%%/*}
verb=; skip=0; for word; do
    if [ $skip = 1 ]; then skip=0; elif [ "$word" = -o ]; then skip=1; elif [ "${word#-}" = "$word" ]; then verb=$word; break; fi
done
case "$verb" in
indextargets) echo "deb Debian http://deb.debian.org/debian bookworm main" ;;
source) if [ "$package" = freeglut ]; then mkdir -p "freeglut-$(cat '"$work"'/freeglut-version)"
    else mkdir -p "$package-2.0/debian" && echo "$package (2.0-1) bookworm; urgency=medium" >"$package-2.0/debian/changelog"; fi ;;
esac; exit 0'
stub cpack 'exit 0'
# The picture libraries as an earlier run left them: built from version $1.
pictures_built() {
    local built=$work/windows/build-windows/deps/pictures/built
    mkdir -p "$built"
    for package in zlib libpng1.6 libjpeg-turbo libwebp giflib lcms2 libde265 dav1d libheif; do
        echo "$1" >"$built/$package"
    done
}
# The zip unpacks into its one folder; makensis writes the setup program from it.
stub unzip 'mkdir -p "$4/$(basename "$2" .zip)"'
stub makensis 'exit 0'
for case in "3.0.0 too old" "3.2.0 too old" "3.2.1 builds" "3.4.0 builds" "3.10.2 builds"; do
    read -r version outcome <<<"$case"
    setup "" ""
    echo "$version" >"$work/freeglut-version"
    rm -rf "$work/windows/build-windows"
    pictures_built 1.0-1
    output=$("$work/windows/scripts/windows" 2>&1) && status=0 || status=$?
    if [ "$outcome" = builds ]; then
        check "scripts/windows builds freeglut $version from the folder apt-get source made" \
            bash -c "[ $status -eq 0 ] && grep -q '^cmake -S .*/freeglut-source/freeglut-$version -B' '$log'"
    else
        check "scripts/windows stops at freeglut $version with one line naming the minimum" \
            bash -c "[ $status -eq 1 ] && [ \$(grep -c . <<<'$output' | tail -1) -ge 1 ] &&
                     grep -qx 'scripts/windows: freeglut $version is too old: the build needs 3.2.1 or newer .*' <<<'$output' &&
                     ! grep -q '^cmake -S .*freeglut' '$log'"
    fi
done

# ---- scripts/windows: the picture libraries, built once per source version
# (what the script says is kept in a file: a failed cp quotes its path).
said=$work/said
sources=$work/windows/build-windows/deps/picture-sources
echo 3.4.0 >"$work/freeglut-version"
setup "" ""
"$work/windows/scripts/windows" >"$said" 2>&1 && status=0 || status=$?
check "scripts/windows fetches and builds no picture library built before" \
    bash -c "[ $status -eq 0 ] && ! grep -q '^scripts/windows: building' '$said' &&
             ! grep -qE '^apt-get .*source .*(zlib|libpng|jpeg|webp|gif|lcms2|de265|dav1d|heif)' '$log'"
# A source of another version than the one built: only that library again
# (its build stops at the stand-in cmake's missing library, which is enough).
pictures_built 2.0-1
mkdir -p "$sources/libwebp-3.0/debian"
echo "libwebp (3.0-1) bookworm; urgency=medium" >"$sources/libwebp-3.0/debian/changelog"
setup "" ""
"$work/windows/scripts/windows" >"$said" 2>&1 || true
check "scripts/windows builds a picture library again for a source of another version, and only it" \
    bash -c "[ \$(grep -c '^scripts/windows: building' '$said') -eq 1 ] &&
             grep -qx 'scripts/windows: building libwebp 3.0-1' '$said'"
# Without their sources and what was built, the libraries are fetched and built.
rm -rf "$sources" "$work/windows/build-windows/deps/pictures"
setup "" ""
"$work/windows/scripts/windows" >"$said" 2>&1 || true
check "scripts/windows fetches the picture libraries' sources it lacks and builds them" \
    bash -c "[ \$(grep -cE '^apt-get .*source -q (zlib|libpng1.6|libjpeg-turbo|libwebp|giflib|lcms2|libde265|dav1d|libheif)\$' '$log') -eq 9 ] &&
             grep -qx 'scripts/windows: building zlib 2.0-1' '$said'"

[ "$failures" -eq 0 ]
