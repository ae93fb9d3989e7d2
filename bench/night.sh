#!/usr/bin/env bash
# A night in minutes: picture changes at --picture-time 1 over a library of
# photos (written by make_photos), seen by the frame probe: the distinct
# pictures the sheet drew, the program's resident memory at the 10th change
# and the last, and the frame intervals (median and 99th percentile) while
# pictures arrive, against a run that shows one photo for as long.
# Run by scripts/bench --night, on its own Xvfb.
#   bench/night.sh BUILD_FOLDER CHANGES PHOTOS WIDTHxHEIGHT
# ONDREL_BENCH_PHOTOS=FOLDER takes the photos already in FOLDER instead.
set -euo pipefail
build=$(cd "$1" && pwd)
changes=$2
count=$3
size=$4
photos=${ONDREL_BENCH_PHOTOS:-}
if [ -z "$photos" ]; then
    photos=$(mktemp -d)
    trap 'rm -rf "$photos"' EXIT
    echo "writing $count photos of ${size/x/ x }..." >&2
    "$build/bench/make_photos" "$photos" "$count" "${size%x*}" "${size#*x}"
fi
count=$(find "$photos" -name '*.jpg' | wc -l)
bound=$((changes * 10 + 120)) # seconds the run may take at most

# The probe's fields (bench/frame_probe.h), numbered from 0: the drawn
# pictures' count, then 2048 of them, then 2000 interval buckets of 0.5 ms.
SHOWN_COUNT=9 SHOWN=10 INTERVALS=2058 BUCKETS=2000
probe_fields() { od -An -t u8 -v "$1" | tr -s ' \n' ' '; }
field() { probe_fields "$1" | awk -v n="$2" '{ print $(n + 1) }'; }
intervals() { probe_fields "$1" | awk -v s=$INTERVALS -v b=$BUCKETS \
    '{ for (i = 0; i < b; i++) printf "%s ", $(s + i + 1); print "" }'; }
kilobytes() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status; }
wait_shown() { # pid, probe, count
    local waited=0
    local shown
    until shown=$(field "$2" $SHOWN_COUNT 2>/dev/null) && [ "${shown:-0}" -ge "$3" ]; do
        sleep 0.2
        waited=$((waited + 1))
        if [ $waited -ge $((bound * 5)) ] || ! kill -0 "$1" 2>/dev/null; then
            echo "no change $3" >&2
            return 1
        fi
    done
}
# Median and 99th percentile in ms of the intervals counted between two snapshots.
percentiles() {
    awk 'NR == 1 { for (i = 1; i <= NF; i++) a[i] = $i }
         NR == 2 { for (i = 1; i <= NF; i++) { d[i] = $i - a[i]; total += d[i] } }
         END {
             m = total * 0.5; p = total * 0.99; sum = 0; median = -1; high = -1
             for (i = 1; i in d; i++) {
                 sum += d[i]
                 if (median < 0 && sum >= m) median = (i - 0.5) / 2
                 if (high < 0 && sum >= p) high = (i - 0.5) / 2
             }
             printf "%.1f %.1f %d", median, high, total }' <(printf '%s\n%s\n' "$1" "$2")
}

start() { # probe, arguments...
    local probe=$1
    shift
    (cd "$build" && LD_PRELOAD="$build/bench/libframe_probe.so" ONDREL_PROBE="$probe" \
        LIBGL_ALWAYS_SOFTWARE=1 exec ./ondrel --picture-time 1 "$@" >/dev/null 2>&1) &
    pid=$!
}

probe=$(mktemp)
start "$probe" --pictures "$photos"
wait_shown "$pid" "$probe" 10
rss10=$(kilobytes "$pid" VmRSS)
before=$(intervals "$probe")
t0=$(date +%s)
wait_shown "$pid" "$probe" "$changes"
seconds=$(($(date +%s) - t0))
rssEnd=$(kilobytes "$pid" VmRSS)
after=$(intervals "$probe")
read -r -a arriving <<<"$(percentiles "$before" "$after")"
distinct=$(probe_fields "$probe" | awk -v s=$SHOWN -v n="$changes" \
    '{ if (n > 2048) n = 2048; for (i = 0; i < n; i++) seen[$(s + i + 1)] = 1;
       for (k in seen) c++; print c }')
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

# One photo, as long as the changes took (at least a minute).
one=$(find "$photos" -name '*.jpg' | sort | head -1)
start "$probe" --picture "$one"
wait_shown "$pid" "$probe" 1
sleep 5
before=$(intervals "$probe")
sleep $((seconds > 60 ? seconds : 60))
after=$(intervals "$probe")
read -r -a single <<<"$(percentiles "$before" "$after")"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
rm -f "$probe"

echo "| Run | Changes | Pictures in the library | Distinct pictures drawn | RSS MB at change 10 | RSS MB at change $changes | Frame interval median, ms | 99th percentile, ms | Frames |"
echo "|---|---|---|---|---|---|---|---|---|"
printf '| %s, pictures arriving | %d | %d | %d | %.1f | %.1f | %s | %s | %s |\n' "${size/x/ x }" \
    "$changes" "$count" "$distinct" "$(awk -v k="$rss10" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$rssEnd" 'BEGIN { print k / 1024 }')" "${arriving[0]}" "${arriving[1]}" "${arriving[2]}"
printf '| one photo | | 1 | 1 | | | %s | %s | %s |\n' "${single[0]}" "${single[1]}" "${single[2]}"
