#!/usr/bin/env bash
# The studio's keystroke-to-redrawn-preview delay for bench/compare.sh: studio_keystroke_bench.js
# on TEMPLATE (default: the showcase) in the page STUDIO_PAGE (default build/studio/), its lines,
# then the figure alone as the last line. Fails when the page or puppeteer-core is missing.
#
# Usage: bench/studio_latency.sh [TEMPLATE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
template=$(realpath "${1:-$root/examples/quorvin.frm}")
page=$(realpath "${STUDIO_PAGE:-$root/build/studio/quorvin-studio.html}")
output=$(node "$root/bench/studio_keystroke_bench.js" "$page" "$template")
echo "$output"
echo "$output" | sed -n 's/^keystroke to redrawn preview.*: \(median [0-9.]* ms\), \(90th percentile [0-9.]* ms\).*/\1, \2/p'
