#!/usr/bin/env bash
# Rewrites the quorvin-render goldens: the showcase template examples/quorvin.frm in every text form
# at the clock the golden test uses (the png picture has no golden: its pixels are checked against
# the cell dump). Run it after a deliberate change of the showcase or of a form,
# and review the diff before committing it.
#   tests/golden/regenerate.sh [path/to/quorvin-render]   (default: build/quorvin-render)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
render="${1:-$root/build/quorvin-render}"
at="2024-03-21 09:05"

for pair in text:txt ansi:ansi html:html cells:cells; do
  format="${pair%%:*}"
  golden="$root/tests/golden/showcase.${pair##*:}"
  status=0
  "$render" --at "$at" --format "$format" --output "$golden" "$root/examples/quorvin.frm" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "regenerate.sh: the showcase ended with exit code $status in the $format form" >&2
    exit 1
  fi
  echo "wrote $golden"
done
