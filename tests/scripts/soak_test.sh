#!/usr/bin/env bash
# scripts/soak: its verdict on made-up runs (every run fails on a death, an
# OpenGL error or no frame; memory growth is judged only over enough steady
# samples), and the script itself stopping at once when its X server cannot
# start.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/soak" # the verdict only
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/cases.sh"

# N steady samples every 10 s from 210 s: base KiB, a one-time step of STEP
# KiB halfway, and a steady growth of SLOPE KiB a minute.
samples() { # N BASE STEP SLOPE
    awk -v n="$1" -v base="$2" -v step="$3" -v slope="$4" 'BEGIN {
        for (i = 0; i < n; i++) print 210 + 10 * i, base + (i >= n / 2 ? step : 0) + int(slope * i / 6)
    }'
}

# name | died | frames | OpenGL errors | samples | expected exit | text expected
cases=(
    'one-minute run with a one-time step of 3 MiB|no|6000|0|3 120000 3000 0|0|growth not judged: 3 samples'
    'ten-minute run, flat|no|60000|0|39 120000 0 0|0|growth: 0 KiB/min over 39 samples'
    'ten-minute run with one step of 1 MiB|no|60000|0|39 120000 1024 0|0|KiB/min over 39 samples'
    'ten-minute run leaking 512 KiB a minute|no|60000|0|39 120000 0 512|1|FAILED, RSS growth'
    'short run, the program died|yes|6000|0|3 120000 0 0|1|FAILED, the program died'
    'short run with OpenGL errors|no|6000|2|3 120000 0 0|1|FAILED, 2 OpenGL errors'
    'short run without a frame|no|0|0|3 120000 0 0|1|FAILED, no frame drawn'
    'no steady sample at all|no|6000|0|0 0 0 0|0|growth not judged: 0 samples'
)
for row in "${cases[@]}"; do
    IFS='|' read -r name died frames errors growth expected message <<<"$row"
    # shellcheck disable=SC2086
    output=$(samples $growth | soak_verdict "$died" "$frames" "$errors") && status=0 || status=$?
    expect_case "$name" "$status" "$expected" "$message" "$output"
done

# An X server that cannot start: said at once, before anything is built.
mkdir "$work/bin"
printf '#!/bin/sh\necho "Fatal server error: no screens found" >&2\nexit 1\n' >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
start=$SECONDS
output=$(PATH="$work/bin:$PATH" "$root/scripts/soak" 1 "$work/build" 2>&1) && status=0 || status=$?
if [ "$status" -eq 0 ] || ! grep -q "FAILED, the X server did not start" <<<"$output" ||
    ! grep -q "no screens found" <<<"$output" || [ -e "$work/build" ] ||
    [ $((SECONDS - start)) -gt 60 ]; then
    echo "FAIL: X server that cannot start: exit $status after $((SECONDS - start)) s, output:"
    echo "$output"
    failures=$((failures + 1))
else
    echo "ok: X server that cannot start"
fi
[ "$failures" -eq 0 ]
