#!/usr/bin/env bash
# What the user's pictures cost: with 9 photos of 6000 x 4000 pixels (written
# by make_photos), the time from the start to the first of them on the sheet
# and to all nine (their uploads, seen by the frame probe), the frames drawn
# meanwhile, djpeg -scale 1/4 on the same files (the decoder's own limit), and
# the program's resident memory against the built-in pictures, once the first
# frame is drawn, some seconds after the pictures are in, and at its peak.
# Run by scripts/bench --pictures, on its own Xvfb.
#   bench/pictures_memory.sh BUILD_FOLDER SECONDS
# ONDREL_BENCH_PHOTOS=FOLDER takes the photos already in FOLDER instead.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
photos=${ONDREL_BENCH_PHOTOS:-}
if [ -z "$photos" ]; then
    photos=$(mktemp -d)
    trap 'rm -rf "$photos"' EXIT
    echo "writing 9 photos of 6000 x 4000 pixels..." >&2
    "$build/bench/make_photos" "$photos" 9 6000 4000
fi
du -sh "$photos" | awk '{ print "photos on disk: " $1 }' >&2
bound=120 # seconds a run may take to its first frame, or to its pictures

kilobytes() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status; }
# The probe's fields (bench/frame_probe.h), numbered from 0.
LOADED=0 FIRST_SWAP=1 SWAPS=2 PICTURE_UPLOADS=6 FIRST_PICTURE=7 LAST_PICTURE=8
probe_field() { od -An -t u8 -v "$1" | tr -s ' \n' ' ' | awk -v n="$2" '{ print $(n + 1) }'; }
wait_for() { # pid, what, test command...
    local pid=$1 what=$2 waited=0
    shift 2
    until "$@" 2>/dev/null; do
        sleep 0.05
        waited=$((waited + 1))
        if [ $waited -ge $((bound * 10)) ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "no $what" >&2
            return 1
        fi
    done
}
at_least() { [ "$(probe_field "$1" "$2")" -ge "$3" ]; }

end_run() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$probe"
}

memory_rows=()
timing_rows=()
measure() { # name, arguments...
    local name=$1 probe pid first steady peak
    shift
    probe=$(mktemp)
    (cd "$build" && LD_PRELOAD="$build/bench/libframe_probe.so" ONDREL_PROBE="$probe" \
        LIBGL_ALWAYS_SOFTWARE=1 exec ./ondrel "$@" >/dev/null 2>&1) &
    pid=$!
    wait_for "$pid" "first frame ($name)" at_least "$probe" $SWAPS 1 || { end_run; return 1; }
    first=$(kilobytes "$pid" VmRSS)
    local firstFrame
    firstFrame=$(awk -v l="$(probe_field "$probe" $LOADED)" -v fs="$(probe_field "$probe" $FIRST_SWAP)" \
        'BEGIN { printf "%.2f", (fs - l) / 1e9 }')
    if [ $# -eq 0 ]; then
        timing_rows+=("| $name | $firstFrame | | | | |")
    else
        wait_for "$pid" "nine pictures ($name)" at_least "$probe" $PICTURE_UPLOADS 9 || { end_run; return 1; }
        local loaded firstSwap firstPicture lastPicture swaps
        loaded=$(probe_field "$probe" $LOADED)
        firstSwap=$(probe_field "$probe" $FIRST_SWAP)
        firstPicture=$(probe_field "$probe" $FIRST_PICTURE)
        lastPicture=$(probe_field "$probe" $LAST_PICTURE)
        swaps=$(probe_field "$probe" $SWAPS)
        timing_rows+=("$(awk -v name="$name" -v l="$loaded" -v fs="$firstSwap" -v fp="$firstPicture" \
            -v lp="$lastPicture" -v s="$swaps" 'BEGIN {
                printf "| %s | %.2f | %.2f | %.2f | %d | %.1f |", name, (fs - l) / 1e9,
                    (fp - l) / 1e9, (lp - l) / 1e9, s, (s - 1) / ((lp - fs) / 1e9) }')")
    fi
    sleep "$seconds"
    steady=$(kilobytes "$pid" VmRSS)
    peak=$(kilobytes "$pid" VmHWM)
    end_run
    memory_rows+=("$(printf '| %s | %d | %d | %d |' "$name" $((first / 1024)) $((steady / 1024)) \
        $((peak / 1024)))")
}

measure "built-in"
measure "9 photos, 6000 x 4000 JPEG" --pictures "$photos"

# The same files through libjpeg-turbo's own tool, one after another as the
# program takes them, at the scale that still gives 1000 pixels of 4000.
djpeg_start=$(date +%s%N)
for photo in "$photos"/*.jpg; do djpeg -scale 1/4 -outfile /dev/null "$photo"; done
djpeg_ns=$(($(date +%s%N) - djpeg_start))

echo "| Pictures | From the start, s: first frame | first own picture on the sheet | all nine | frames by then | frames a second meanwhile |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${timing_rows[@]}"
echo
awk -v ns="$djpeg_ns" 'BEGIN { printf "djpeg -scale 1/4, the nine one after another: %.2f s\n\n", ns / 1e9 }'
echo "| Pictures | RSS MB at the first frame | RSS MB ${seconds} s after the last picture | peak RSS MB |"
echo "|---|---|---|---|"
printf '%s\n' "${memory_rows[@]}"
