#!/usr/bin/env bash
# Runs quorvin-render --watch in a real terminal (a tmux pane of 100x32) and edits the template
# twice while it runs: once in place, once by writing a new file and renaming it over the old
# one, as many editors save. After each save the pane must show the new screen and the findings
# of --check under it, without having scrolled. A resize to 80x24 says which rows are hidden, one
# to 80x25 draws the board's 25 rows with the status in the window title, f swaps in the findings and back; q must end the mode and give
# the shell's screen back, and so must Ctrl-C. With --terminal putty, PuTTY's 24 rows and its
# late wrap show, the status on row 25 naming the profile.
# Usage: watch_session_test.sh <quorvin-render binary> <source folder>
# Exit 0 on success, 1 on a failure, 77 (skipped) without tmux.
set -u

binary=$1
source_dir=$2
[[ $binary == /* ]] || binary=$PWD/$binary
[[ $source_dir == /* ]] || source_dir=$PWD/$source_dir
skip_code=77
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: 'tmux' is not installed (Debian package tmux)."
  exit $skip_code
fi

failures=0
source "$(dirname "$0")/tmux_support.sh"
test_clock=$(<"$(dirname "${BASH_SOURCE[0]}")/test_clock.txt")  # the tests' clock, as --at takes it
fail() {
  echo "FAIL [$step]: $*"
  failures=$((failures + 1))
}

session=watch
pane() { tmux_private capture-pane -p -t "$session" 2>&1; }
# wait_for <text>: until the pane shows it, at most 10 seconds.
wait_for() {
  local tries=0
  until pane | grep -qF -- "$1"; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ]; then
      fail "the pane never showed '$1'"
      pane | sed 's/^/  | /' | head -40
      return 1
    fi
    sleep 0.05
  done
}
expect_row() {
  local row=$1 want=$2 got
  got=$(pane | sed -n "${row}p" | sed 's/ *$//')
  [ "$got" = "$want" ] || fail "row $row is '$got', expected '$want'"
}

crlf() { printf '%s\r\n' "$@"; }
crlf '[HEADER_BEGIN]' $'\e[2J\e[HFirst version' '[USER]' '@NAME(20)|' '[HEADER_END]' > "$work/quorvin.frm"

step=start
tmux_private new-session -d -s watch -x 100 -y 32 -c "$work" \
  "printf 'shell before\n'; $(printf '%q' "$binary") --watch --at $(printf '%q' "$test_clock"); echo \"watch ended \$?\"; sleep 600"
wait_for "First version" || exit 1
wait_for "no findings - q ends"
expect_row 1 "First version"
expect_row 2 "Test Luser          |"
status_row=$(pane | sed -n 26p)
[[ $status_row == " quorvin.frm - saved "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]" - no findings - q ends"* ]] ||
  fail "status row is '$status_row'"
pane | grep -q "shell before" && fail "the shell's screen shows under the preview"

step="edit in place"
crlf '[HEADER_BEGIN]' $'\e[2J\e[HSecond version @NAEM(20)' '[USER]' '@NAME(20)|' '[HEADER_END]' > "$work/quorvin.frm"
wait_for "Second version" || exit 1
wait_for "1 warning - f: findings - q ends"
expect_row 1 "Second version @NAEM(20)"
expect_row 2 "Test Luser          |"
wait_for 'quorvin.frm:2:23: warning: "@NAEM(" is no macro, so the board prints it as written; did you mean'

step="save by rename"
crlf '[HEADER_BEGIN]' $'\e[2J\e[HThird version' 'Online now' '[USER]' '@NAME(20)|' '[HEADER_END]' > "$work/new.tmp"
mv "$work/new.tmp" "$work/quorvin.frm"
wait_for "Third version" || exit 1
wait_for "0 errors, 1 warning - f: findings - q ends"
expect_row 1 "Third version"
expect_row 2 "Online now"
expect_row 3 "Test Luser          |"
expect_row 4 "now"
wait_for "quorvin.frm:3:1: warning: this printed line begins with ONLINE"
pane | grep -q "Second version" && fail "the old screen is still in the pane"

step="resize to 80x24 and 80x25"
# Each new size draws a new frame: at 80x24 the status row says which rows it hides; at 80x25 the
# board's 25 rows show whole, the status in the window title, and that note is gone.
tmux_private resize-window -t watch -x 80 -y 24
wait_for "rows 24-25 hidden, needs 25 rows - q ends" || exit 1
expect_row 1 "Third version"
tmux_private resize-window -t watch -x 80 -y 25
tries=0
until [ "$(pane | wc -l)" -eq 25 ] && ! pane | grep -q "q ends"; do
  tries=$((tries + 1))
  [ $tries -gt 200 ] && { fail "no frame for 80x25"; pane | sed 's/^/  | /'; break; }
  sleep 0.05
done
expect_row 1 "Third version"
expect_row 3 "Test Luser          |"
title=$(tmux_private display-message -p -t watch '#{pane_title}')
[[ $title == "quorvin-render: quorvin.frm - saved "*" - 0 errors, 1 warning - f: findings - q ends"* ]] ||
  fail "the window title is '$title'"

step="findings page"
tmux_private send-keys -t watch f
wait_for "f: preview - q ends" || exit 1
pane | sed -n 2p | grep -q "^quorvin.frm:3:1: warning: this printed line begins with ONLINE" ||
  fail "row 2 is '$(pane | sed -n 2p)', not the finding"
tmux_private send-keys -t watch f
wait_for "Third version" || exit 1

step=quit
tmux_private send-keys -t watch q
wait_for "watch ended 0" || exit 1
pane | grep -q "shell before" || fail "the shell's screen did not come back"
pane | grep -q "Third version" && fail "the preview stayed on the screen after q"

step=ctrl-c
session=interrupt  # the shell ignores the interrupt, so that only the watch mode sees it
tmux_private new-session -d -s "$session" -x 100 -y 32 -c "$work" \
  "trap '' INT; $(printf '%q' "$binary") --watch; echo \"watch ended \$?\"; sleep 600"
wait_for "q ends" || exit 1
tmux_private send-keys -t "$session" C-c
wait_for "watch ended 0"

step="--terminal putty at 80x25"
# PuTTY's 24 rows, its late wrap (the line after a full row moves up one), the status on row 25.
session=putty
crlf '[HEADER_BEGIN]' $'\e[2J\e[H'"$(printf 'x%.0s' {1..80})" 'next' '[USER]' '[HEADER_END]' > "$work/putty.frm"
tmux_private new-session -d -s "$session" -x 80 -y 25 -c "$work" \
  "$(printf '%q' "$binary") --watch --terminal putty --at '2024-03-21 09:05' putty.frm; sleep 600"
wait_for "f: findings" || exit 1
expect_row 2 "next"
status_row=$(pane | sed -n 25p)
[[ $status_row == " putty.frm on putty - saved "* ]] || fail "status row is '$status_row'"
tmux_private send-keys -t "$session" q

[ $failures -eq 0 ] && echo "watch session: all checks passed"
[ $failures -eq 0 ]
