#!/usr/bin/env bash
# scripts/check-layers on small trees: each case adds one include or folder to
# a tree that obeys its table and names what the checker must say.
set -euo pipefail
checker=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/cases.sh"

make_tree() {
    rm -rf "$work/tree" && mkdir -p "$work/tree"/{top,mid,side,ground}
    cat >"$work/tree/README.md" <<'TABLE'
### Layers
| Layer | Folders | What it may use |
|---|---|---|
| 3 | `top/` | all |
| 2 | `mid/` `side/` | the ground |
| 1 | `ground/` | nothing |
## Next section
TABLE
    printf '#include "mid/mid.h"\n#include "ground/ground.h"\n' >"$work/tree/top/top.cpp"
    printf '#include "ground/ground.h"\n#include <GL/gl.h>\n' >"$work/tree/mid/mid.h"
    printf '#include "side/side.h"\n' >"$work/tree/side/side.cpp"
    printf '#include <cstdio>\n' >"$work/tree/ground/ground.h"
}

# name | file to write | its text | expected exit | text expected in the output
cases=(
    'obeying tree|||0|1 ground/'
    'upward include|ground/ground.cpp|\n#include "top/top.h"|1|ground/ground.cpp:2: ground/ (layer 1) includes top/ (layer 3)'
    'sideways include|mid/mid.cpp|#include "side/side.h"|1|mid/mid.cpp:1: mid/ (layer 2) includes side/ (layer 2)'
    'folder missing from the table|extra/extra.cpp|int x;|1|extra/: not in the README'
    'include in a subfolder|mid/sub/deep.h|#include "top/top.h"|1|mid/sub/deep.h:1: mid/'
)
for row in "${cases[@]}"; do
    IFS='|' read -r name file text expected message <<<"$row"
    make_tree
    if [ -n "$file" ]; then
        mkdir -p "$(dirname "$work/tree/$file")"
        printf "$text\n" >>"$work/tree/$file"
    fi
    set +e
    output=$("$checker" "$work/tree" 2>&1)
    status=$?
    set -e
    expect_case "$name" "$status" "$expected" "$message" "$output"
done
[ "$failures" -eq 0 ]
