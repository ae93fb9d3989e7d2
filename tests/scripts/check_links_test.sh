#!/usr/bin/env bash
# scripts/check-links on small trees: each case adds one line to a tree whose
# links all hold and names what the checker must say.
set -euo pipefail
checker=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-links
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/cases.sh"

make_tree() {
    rm -rf "$work/tree" && mkdir -p "$work/tree/docs"
    printf 'png' >"$work/tree/docs/shot.png"
    cat >"$work/tree/README.md" <<'PAGE'
# Top
![A shot](docs/shot.png) and [the page](docs/page.md), [its option](docs/page.md#the---root-option-x11),
[here](#top) and [the web](https://example.org/#nowhere).
PAGE
    cat >"$work/tree/docs/page.md" <<'PAGE'
# Page
Back to the [README](../README.md#top); [the second](#same-1), [Jürgen](#jürgen).
## The `--root` option (X11)
## Same
## Same
## Jürgen
PAGE
}

# name | file to add a line to | the line | expected exit | text expected in the output
cases=(
    'links that hold|||0|ok: 7 relative links in 2 pages'
    'missing file|README.md|see [install](docs/install.md)|1|README.md:4: (docs/install.md): no such file'
    'missing heading|docs/page.md|[gone](../README.md#bottom)|1|docs/page.md:7: (../README.md#bottom): no heading in docs/../README.md makes #bottom'
    'anchor into a picture|README.md|[x](docs/shot.png#a)|1|#a into a file without headings'
    'repeated heading past its count|docs/page.md|[third](#same-2)|1|makes #same-2'
    'anchor before its slug|docs/page.md|[option](#the-root-option-x11)|1|makes #the-root-option-x11'
    'link in a code block|README.md|```\n[x](missing.md)\n```|0|ok: 7'
    'link in a code span|README.md|`[x](missing.md)`|0|ok: 7'
)
for row in "${cases[@]}"; do
    IFS='|' read -r name file text expected message <<<"$row"
    make_tree
    [ -z "$file" ] || printf "$text\n" >>"$work/tree/$file"
    set +e
    output=$("$checker" "$work/tree" 2>&1)
    status=$?
    set -e
    expect_case "$name" "$status" "$expected" "$message" "$output"
done
[ "$failures" -eq 0 ]
