#!/usr/bin/env bash
# Rewrites the expected screens of every example template at the clock the examples test uses:
# <name>.txt the plain text, <name>.cells the text rows and the attribute rows, so that a change of
# colour changes a file too. Run it after a deliberate change and review the diff before committing.
#   examples/expected/regenerate.sh [path/to/quorvin-render]   (default: build/quorvin-render)
source "$(dirname "$0")/../../tests/regenerate_support.sh"

for frm in "$root"/examples/*.frm; do
  name="$(basename "$frm" .frm)"
  render_forms "$frm" "$root/examples/expected/$name" "$name" text:txt cells:cells
done
