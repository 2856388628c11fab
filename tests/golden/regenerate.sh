#!/usr/bin/env bash
# Rewrites the quorvin-render goldens: the showcase template examples/quorvin.frm in every text form
# at the clock the golden test uses (the png picture has no golden: its pixels are checked against
# the cell dump). Run it after a deliberate change of the showcase or of a form,
# and review the diff before committing it.
#   tests/golden/regenerate.sh [path/to/quorvin-render]   (default: build/quorvin-render)
source "$(dirname "$0")/../regenerate_support.sh"

render_forms "$root/examples/quorvin.frm" "$root/tests/golden/showcase" "the showcase" \
  text:txt ansi:ansi html:html cells:cells
