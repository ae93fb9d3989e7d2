#!/usr/bin/env bash
# What the user's pictures cost: with 9 photos of 6000 x 4000 pixels (written
# by make_photos), the time from the start to the first of them on the sheet
# and to all nine (their uploads, seen by the frame probe), the frames drawn
# meanwhile, the decoders' CPU time for the nine (read_picture) against
# djpeg -scale 1/4 on the same files (the decoder's own limit), a 12 MP HEIC
# against heif-convert, and the program's resident memory against the
# built-in pictures (and with one 8000 x 8000 PNG), once the first frame is
# drawn, some seconds after the pictures are in, and at its peak.
# Run by scripts/bench --pictures, on its own Xvfb.
#   bench/pictures_memory.sh BUILD_FOLDER SECONDS
# ONDREL_BENCH_PHOTOS=FOLDER takes the photos already in FOLDER instead.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
photos=${ONDREL_BENCH_PHOTOS:-}
large=$(mktemp -d)
heic=$(mktemp -d)
trap 'rm -rf "$large" "$heic" ${photos_made:+"$photos"}' EXIT
if [ -z "$photos" ]; then
    photos=$(mktemp -d)
    photos_made=1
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
measure() { # name, pictures to wait for, arguments...
    local name=$1 count=$2 probe pid first steady peak
    shift 2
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
        wait_for "$pid" "$count pictures ($name)" at_least "$probe" $PICTURE_UPLOADS "$count" || { end_run; return 1; }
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

measure "built-in" 0
measure "9 photos, 6000 x 4000 JPEG" 9 --pictures "$photos"
echo "writing an 8000 x 8000 PNG..." >&2
"$build/bench/make_photos" "$large" 1 8000 8000 png
measure "one 8000 x 8000 PNG" 1 --picture "$large/photo-1.png"

# The same files through libjpeg-turbo's own tool, one after another as the
# program takes them, at the scale that still gives 1000 pixels of 4000.
djpeg_start=$(date +%s%N)
for photo in "$photos"/*.jpg; do djpeg -scale 1/4 -outfile /dev/null "$photo"; done
djpeg_ns=$(($(date +%s%N) - djpeg_start))
# CPU time, which a loaded machine changes less than the wall clock: the
# program's decoders (read_picture, one process for the nine) and djpeg's.
cpu_of() { /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{ print $1 + $2 }'; }
ours_cpu=$(cpu_of "$build/bench/read_picture" "$photos"/*.jpg)
djpeg_cpu=0
for photo in "$photos"/*.jpg; do
    djpeg_cpu=$(awk -v a="$djpeg_cpu" -v b="$(cpu_of djpeg -scale 1/4 -outfile /dev/null "$photo")" 'BEGIN { print a + b }')
done
# A phone's 12 MP photo as HEIC (one picture, as heif-enc writes it), against
# libheif's own tool writing raw frames.
"$build/bench/make_photos" "$heic" 1 4032 3024
heif-enc -q 85 -o "$heic/photo.heic" "$heic/photo-1.jpg" >/dev/null
heic_cpu=$(cpu_of "$build/bench/read_picture" "$heic/photo.heic")
convert_cpu=$(cpu_of heif-convert "$heic/photo.heic" "$heic/out.y4m")

echo "| Pictures | From the start, s: first frame | first own picture on the sheet | all nine | frames by then | frames a second meanwhile |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${timing_rows[@]}"
echo
awk -v ns="$djpeg_ns" 'BEGIN { printf "djpeg -scale 1/4, the nine one after another: %.2f s\n\n", ns / 1e9 }'
echo "| Decoding, s of CPU | the program's decoders | the format's own tool | ratio |"
echo "|---|---|---|---|"
awk -v o="$ours_cpu" -v d="$djpeg_cpu" 'BEGIN { printf "| 9 JPEG, 6000 x 4000 | %.2f | %.2f (djpeg -scale 1/4) | %.2f |\n", o, d, o / d }'
awk -v o="$heic_cpu" -v d="$convert_cpu" 'BEGIN { printf "| 1 HEIC, 4032 x 3024 | %.2f | %.2f (heif-convert to y4m) | %.2f |\n\n", o, d, o / d }'
echo "| Pictures | RSS MB at the first frame | RSS MB ${seconds} s after the last picture | peak RSS MB |"
echo "|---|---|---|---|"
printf '%s\n' "${memory_rows[@]}"
