#!/usr/bin/env bash
# The bash completion of quorvin-render: option names, option values (also as --option=value),
# the files of each kind first (in any case) and folders, every file where there is none of the
# kind; and the completion, `quorvin-render --help` and the manual page's OPTIONS name the same
# options.
# Usage: bash_completion_test.sh <completion script> <quorvin-render binary> <manual page>
set -u
completion=$(realpath "$1")
render=$(realpath "$2")
manual=$(realpath "$3")
test_clock=$(<"$(dirname "$(realpath "${BASH_SOURCE[0]}")")/test_clock.txt")  # any --at value will do
failures=0
# shellcheck source=/dev/null
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir folder
touch quorvin.frm other.frm BOARD.FRM notes.txt callers.json DAY.JSON logo.ans

# complete_line <words...>: COMPREPLY, sorted, one line, for the cursor at the end of the last word.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _quorvin_render
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local want=$1 got
  shift
  got=$(complete_line "$@")
  if [ "$got" != "$want" ]; then
    echo "FAIL: completing [$*] gave '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

expect '--callers --cell-width --check --convert' quorvin-render --c
expect 'png' quorvin-render --format p
expect 'ans ansi cells html png stream text' quorvin-render -f ''
expect 'png' quorvin-render --format = p
expect 'ans ansi cells html png stream text' quorvin-render --format =
expect 'full' quorvin-render --check --format f
expect 'terminals' quorvin-render --check --ignore t
expect 'encoding end-of-file escape' quorvin-render --check --explain e
expect 'macro,layout macro,line-count macro,line-ends macro,line-length' quorvin-render --check --ignore macro,l
expect '8 9' quorvin-render --cell-width ''
expect '1 2 3 4' quorvin-render --scale ''
expect 'unifont vga' quorvin-render --font ''
expect 'syncterm syncterm-25' quorvin-render --terminal s
expect 'board ftelnet putty syncterm syncterm-25 vte xterm' quorvin-render --terminal ''
expect 'utf-8' quorvin-render --to u
expect 'DAY.JSON callers.json folder' quorvin-render --callers ''
expect 'BOARD.FRM folder other.frm quorvin.frm' quorvin-render --at "\"$test_clock\"" ''
expect 'BOARD.FRM' quorvin-render B
expect 'logo.ans' quorvin-render --import-art l
expect 'notes.txt' quorvin-render --convert n
expect 'BOARD.FRM folder notes.txt other.frm quorvin.frm' quorvin-render --convert ''
expect '' quorvin-render --rows ''
# No file of the kind, or any file at all: nothing here, and bash offers every file.
expect '' quorvin-render n
expect '' quorvin-render --output n
expect '' quorvin-render --callers n
[[ $(complete -p quorvin-render) == *"-o default"* ]] || {
  echo "FAIL: the completion does not fall back to every file: $(complete -p quorvin-render)"
  failures=$((failures + 1))
}

# The options each source names, one a line, sorted; "--", which ends the options, aside.
offered=$(complete_line quorvin-render - | tr ' ' '\n' | grep -vx -- '--' | sort -u)
# The options at the start of the help's lines (the words "--option=value" of its prose aside).
helped=$("$render" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z-]+' | tr -s ' ,' '\n' | grep . | sort -u)
# The options of the entries of the manual's OPTIONS section: the line after each .TP.
documented=$(awk '/^\.SH OPTIONS/ { on = 1; next } /^\.SH/ { on = 0 } on && after { print } { after = on && /^\.TP/ }' \
  "$manual" | sed 's/\\-/-/g' | grep -oE '(^| )--?[a-zA-Z][a-zA-Z-]*' | tr -d ' ' | sort -u)
# agree <name> <list> <name> <list>: every option of the first list is in the second.
agree() {
  local option
  for option in $2; do
    grep -qxF -- "$option" <<<"$4" || {
      echo "FAIL: $1 names $option, which $3 does not"
      failures=$((failures + 1))
    }
  done
}
[ -n "$helped" ] && [ -n "$documented" ] || { echo "FAIL: no options read from --help or the manual"; failures=$((failures + 1)); }
agree --help "$helped" 'the completion' "$offered"
agree 'the completion' "$offered" --help "$helped"
agree 'the manual page' "$documented" --help "$helped"
agree --help "$helped" 'the manual page' "$documented"
agree 'the completion' "$offered" 'the manual page' "$documented"
agree 'the manual page' "$documented" 'the completion' "$offered"

[ $failures -eq 0 ] && echo "all completion checks passed"
[ $failures -eq 0 ]
