#!/usr/bin/env bash
# The build's options, configured in fresh folders: a plain clang build has no
# fuzz target (it would not link without clang's fuzzing runtime), the fuzz
# target needs clang, and the benchmarks and the frame probe are built unless
# ONDREL_BENCH is off, as the test suites set it. (The fuzz target switched on
# is scripts/test's clang suite.) Each row names a folder that the configured
# tree must have ("+") or lack ("-").
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
command -v clang++ >/dev/null || { echo "clang++ is not installed"; exit 1; }

failures=0
# name | compiler | options | expected exit | folders
cases=(
    'plain clang build|clang++||0|-tests/fuzz +bench'
    'benchmarks off|c++|-DONDREL_BENCH=OFF|0|-bench'
    'fuzz target without clang|g++|-DONDREL_FUZZ=ON|1|'
)
for row in "${cases[@]}"; do
    IFS='|' read -r name compiler options expected folders <<<"$row"
    tree="$work/${name// /-}"
    set +e
    # shellcheck disable=SC2086
    output=$(cmake -S "$source" -B "$tree" -DCMAKE_CXX_COMPILER="$compiler" -DBUILD_TESTING=OFF \
        $options 2>&1)
    status=$?
    set -e
    problem=
    [ "$status" -eq "$expected" ] || problem="exit $status, wanted $expected"
    [ "$expected" -eq 0 ] || [ "$status" -eq 0 ] || grep -q "ONDREL_FUZZ needs clang" <<<"$output" ||
        problem="no message about clang"
    for want in $folders; do
        folder=${want:1}
        if [ "${want:0:1}" = + ] && ! [ -d "$tree/$folder" ]; then problem="$problem; no $folder/"; fi
        if [ "${want:0:1}" = - ] && [ -d "$tree/$folder" ]; then problem="$problem; has $folder/"; fi
    done
    if [ -n "$problem" ]; then
        echo "FAIL: $name: $problem; cmake said:"
        echo "$output" | tail -5
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
done
[ "$failures" -eq 0 ]
