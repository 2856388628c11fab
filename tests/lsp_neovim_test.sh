#!/usr/bin/env bash
# quorvin-render --lsp under Neovim's built-in client, headless, started by the README's own
# recipe (its lua block is the test's init.lua, so that the two cannot drift apart) with
# quorvin-render found on PATH: a broken template with faults in its header, caller section and
# footer, in code page 437 with CR LF line ends, gets its findings at their lines, hover on
# "@NAME(20)" of the caller section shows the sample caller, "@HOUER" gets the code action that
# writes "@HOUR", and the client's shutdown ends the server with 0. Skipped (77) without nvim.
#   lsp_neovim_test.sh QUORVIN_RENDER SOURCE_DIR
set -euo pipefail
render=$1 source=$2
command -v nvim >/dev/null || { echo "nvim not installed: skipped"; exit 77; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# The recipe: the first lua block of the README.
awk '/^```lua$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$source/README.md" >"$folder/init.lua"
[ -s "$folder/init.lua" ] || { echo "no lua block in README.md"; exit 1; }
# quorvin-render by its name, as the recipe calls it, noting how the server ended.
mkdir "$folder/bin"
printf '#!/bin/sh\n"%s" "$@"\necho $? >"%s/exit"\n' "$render" "$folder" >"$folder/bin/quorvin-render"
chmod +x "$folder/bin/quorvin-render"
# Box drawings as the board's bytes (0xC9 0xCD 0xBB 0xBA), which the recipe reads through code page 437.
printf '[HEADER_BEGIN]\r\n\xc9\xcd\xcd\xbb @HOUER\r\n[USER]\r\n\xba @NAME(20) $PERCENT(3\r\n[HEADER_END]\r\nBye @SPEDD\r\n' \
  >"$folder/broken.frm"
PATH=$folder/bin:$PATH QUORVIN_TEMPLATE=$folder/broken.frm QUORVIN_RESULT=$folder/result.txt HOME=$folder \
  XDG_CONFIG_HOME=$folder/config XDG_DATA_HOME=$folder/data XDG_STATE_HOME=$folder/state \
  timeout 60 nvim --headless -i NONE -u "$folder/init.lua" -c "luafile $source/tests/lsp_neovim_client.lua" \
  </dev/null >/dev/null 2>&1 || true
[ -f "$folder/result.txt" ] || { echo "Neovim wrote no result"; exit 1; }
nvim --version | head -1
cat "$folder/result.txt"

failed=0
expect() {
  grep -qF -- "$1" "$folder/result.txt" || { echo "missing: $1"; failed=1; }
}
expect 'filetype quorvin fileencoding cp437'
# Neovim counts columns in the bytes of its UTF-8 buffer: a box drawing takes three.
expect 'diagnostic 2:14 macro "@HOUER" is no macro'
expect 'diagnostic 4:15 percent'
expect 'diagnostic 6:5 macro "@SPEDD" is no macro'
expect 'hover **@NAME('
expect 'In the caller section, with the sample caller Test Luser: `"Test Luser          "`'
expect 'action write @HOUR'
expect 'clients 1'
# Box drawings are the board's own characters: no encoding finding.
if grep -q 'diagnostic .* encoding' "$folder/result.txt"; then echo "an encoding finding on code page 437"; failed=1; fi
[ "$(cat "$folder/exit" 2>/dev/null)" = 0 ] || { echo "the server did not end with 0: $(cat "$folder/exit" 2>/dev/null)"; failed=1; }
exit $failed
