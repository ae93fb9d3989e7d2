#!/usr/bin/env bash
# The manual page and the performance page say the same of the processor time
# on the software renderer, and what they say is the page's measured table: the
# program's frames a second and processor time a frame at 1024x768.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

# | 1024x768 | ondrel | fps median | min | max | to limit | CPU ms/frame | ...
row=$(grep -E '^\| 1024x768 \| ondrel \|' "$root/docs/performance.md") || {
    echo "FAIL: no 1024x768 row for ondrel in docs/performance.md's table"; exit 1; }
IFS='|' read -r _ _ _ fps _ _ _ cpu _ <<<"$row"
fps=${fps// /}
cpu=${cpu// /}
cores=$(awk -v f="$fps" -v c="$cpu" 'BEGIN { printf "%.1f", f * c / 1000 }')
milliseconds=$(awk -v c="$cpu" 'BEGIN { printf "%.0f", c }')

# Running text, one line, with the manual page's escapes as plain letters.
prose() { tr '\n' ' ' <"$1" | sed -e 's/\\(mu/x/g' -e 's/\\-/-/g' -e 's/  */ /g'; }
failures=0
for file in docs/performance.md docs/ondrel.6.in; do
    text=$(prose "$root/$file")
    for phrase in "at 1024 x 768" "drew $fps frames a second" "$milliseconds ms of processor time each" \
        "about $cores cores"; do
        if ! grep -qF -- "$phrase" <<<"$text"; then
            echo "FAIL: $file does not say \"$phrase\""
            failures=$((failures + 1))
        fi
    done
    if grep -qiE 'one (processor )?core busy' <<<"$text"; then
        echo "FAIL: $file still says one core is kept busy"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "ok: $fps frames a second, $milliseconds ms each, about $cores cores, in both"
