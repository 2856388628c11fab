#!/usr/bin/env bash
# quorvin-render --lsp under Neovim's built-in client, headless: a broken template with faults in
# its header, caller section and footer, in code page 437 with CR LF line ends, gets its findings
# at their lines, hover on "@NAME(20)" of the caller section shows the sample caller, and the
# client's shutdown ends the server with 0. Skipped (77) without nvim.
#   lsp_neovim_test.sh QUORVIN_RENDER SOURCE_DIR
set -euo pipefail
render=$1 source=$2
command -v nvim >/dev/null || { echo "nvim not installed: skipped"; exit 77; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# Box drawings as the board's bytes (0xC9 0xCD 0xBB 0xBA), which Neovim reads through code page 437.
printf '[HEADER_BEGIN]\r\n\xc9\xcd\xcd\xbb @HOUER\r\n[USER]\r\n\xba @NAME(20) $PERCENT(3\r\n[HEADER_END]\r\nBye @SPEDD\r\n' \
  >"$folder/broken.frm"
QUORVIN_RENDER=$render QUORVIN_TEMPLATE=$folder/broken.frm QUORVIN_RESULT=$folder/result.txt HOME=$folder \
  timeout 60 nvim --headless --clean -c "luafile $source/tests/lsp_neovim_client.lua" </dev/null >/dev/null 2>&1 || true
[ -f "$folder/result.txt" ] || { echo "Neovim wrote no result"; exit 1; }
cat "$folder/result.txt"

failed=0
expect() {
  grep -qF -- "$1" "$folder/result.txt" || { echo "missing: $1"; failed=1; }
}
# Neovim counts columns in the bytes of its UTF-8 buffer: a box drawing takes three.
expect 'diagnostic 2:14 macro "@HOUER" is no macro'
expect 'diagnostic 4:15 percent'
expect 'diagnostic 6:5 macro "@SPEDD" is no macro'
expect 'hover **@NAME('
expect 'In the caller section, with the sample caller Test Luser: `"Test Luser          "`'
expect 'exit 0'
# Box drawings are the board's own characters: no encoding finding.
if grep -q 'diagnostic .* encoding' "$folder/result.txt"; then echo "an encoding finding on code page 437"; failed=1; fi
exit $failed
