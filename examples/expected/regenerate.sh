#!/usr/bin/env bash
# Rewrites the expected screens of every example template at the clock the examples test uses:
# <name>.txt the plain text, <name>.cells the text rows and the attribute rows, so that a change of
# colour changes a file too. Run it after a deliberate change and review the diff before committing.
#   examples/expected/regenerate.sh [path/to/quorvin-render]   (default: build/quorvin-render)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
render="${1:-$root/build/quorvin-render}"
at="2024-03-21 09:05"

for frm in "$root"/examples/*.frm; do
  name="$(basename "$frm" .frm)"
  for pair in text:txt cells:cells; do
    expected="$root/examples/expected/$name.${pair##*:}"
    status=0
    "$render" --at "$at" --format "${pair%%:*}" --output "$expected" "$frm" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "regenerate.sh: $name ended with exit code $status" >&2
      exit 1
    fi
    echo "wrote $expected"
  done
done
