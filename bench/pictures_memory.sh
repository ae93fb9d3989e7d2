#!/usr/bin/env bash
# The memory the user's pictures cost: the program's resident memory with 9
# photos of 6000 x 4000 pixels (written by make_photos) against the built-in
# pictures, once the first frame is drawn and again some seconds later, and
# the peak while they load. Run by scripts/bench --pictures, on its own Xvfb.
#   bench/pictures_memory.sh BUILD_FOLDER SECONDS
# ONDREL_BENCH_PHOTOS=FOLDER takes the photos already in FOLDER instead.
set -euo pipefail
build=$1
seconds=$2
photos=${ONDREL_BENCH_PHOTOS:-}
if [ -z "$photos" ]; then
    photos=$(mktemp -d)
    trap 'rm -rf "$photos"' EXIT
    echo "writing 9 photos of 6000 x 4000 pixels..." >&2
    "$build/bench/make_photos" "$photos" 9 6000 4000
fi
du -sh "$photos" | awk '{ print "photos on disk: " $1 }' >&2

kilobytes() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status; }

measure() { # name, arguments...
    local name=$1 probe pid waited=0
    shift
    probe=$(mktemp)
    (cd "$build" && LD_PRELOAD="$build/bench/libframe_probe.so" ONDREL_PROBE="$probe" \
        LIBGL_ALWAYS_SOFTWARE=1 exec ./ondrel "$@" >/dev/null 2>&1) &
    pid=$!
    # The pictures are loaded before the first frame: wait for its swap.
    # The probe's third number counts the swaps (od writes two a line).
    until [ "$(od -An -t u8 -v "$probe" | tr -s ' \n' ' ' | awk '{ print $3 }')" -gt 0 ] 2>/dev/null; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 1200 ] && kill -0 "$pid" 2>/dev/null || { echo "$name drew no frame" >&2; return 1; }
    done
    local first steady peak
    first=$(kilobytes "$pid" VmRSS)
    sleep "$seconds"
    steady=$(kilobytes "$pid" VmRSS)
    peak=$(kilobytes "$pid" VmHWM)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$probe"
    printf '| %s | %d | %d | %d |\n' "$name" $((first / 1024)) $((steady / 1024)) $((peak / 1024))
}

echo "| Pictures | RSS MB at the first frame | RSS MB ${seconds} s later | peak RSS MB |"
echo "|---|---|---|---|"
measure "built-in" 
measure "9 photos, 6000 x 4000 JPEG" --pictures "$photos"
