#!/usr/bin/env bash
# Runs quorvin-output in a real terminal (a tmux pane of 100x30, stdout a tty) at a fixed clock
# and checks what a sysop sees there: the showcase screen row by row with the colours of chosen
# cells, and four ends of a run (missing template, template error, error 11, the break key while
# the run waits reading the terminal) with their exit status; then the terminal conventions:
# 24-bit colour only with COLORTERM, the 16 standard colours without it, plain text with NO_COLOR
# or TERM=dumb, and a 70-column pane that still gets the whole frame and one line on standard
# error. quorvin-render, when given, follows the same conventions.
# Usage: terminal_session_test.sh <quorvin-output binary> <source folder> [<quorvin-render binary>]
# Exit 0 on success, 1 on a failure, 77 (skipped) when tmux, faketime or perl is missing.
set -u

binary=$1
source_dir=$2
render=${3:-}
[[ $binary == /* ]] || binary=$PWD/$binary
[[ -z $render || $render == /* ]] || render=$PWD/$render
pane_program=("$binary")  # what run_in_pane runs
[[ $source_dir == /* ]] || source_dir=$PWD/$source_dir
test_clock=$(<"$(dirname "${BASH_SOURCE[0]}")/test_clock.txt")  # the tests' clock, as --at takes it
fixed_clock="$test_clock:00"  # for faketime
sentinel='quorvin-session-ended'
skip_code=77

for tool in tmux faketime perl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: '$tool' is not installed; the real-terminal test needs tmux, faketime and perl" \
      "(Debian packages tmux, faketime, perl-base)."
    exit $skip_code
  fi
done

# faketime preloads its library ahead of everything else, which a sanitizer build would refuse.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
failures=0
source "$(dirname "$0")/tmux_support.sh"

fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

# run_in_pane <case> <folder> [columns [VARIABLE=value...]]: previews <folder>/quorvin.frm in a
# fresh pane (100 columns by default) with COLORTERM=truecolor, or with the given variables
# instead, and leaves <folder>/status (the exit status), <folder>/stderr.txt, <folder>/rows.txt
# (rows 1-25 as text, wrapped lines joined) and <folder>/cells.ans (the whole pane with its
# escape sequences, trailing blanks kept).
run_in_pane() {
  case_name=$1
  local folder=$2 columns=${3:-100}
  shift 3 2>/dev/null || shift $#
  local variables=("$@")
  [ ${#variables[@]} -gt 0 ] || variables=(COLORTERM=truecolor)
  local command
  command="env -u COLORTERM -u NO_COLOR $(printf '%q ' "${variables[@]}")"
  command+="faketime $(printf '%q' "$fixed_clock") $(printf '%q ' "${pane_program[@]}")2>stderr.txt; echo \$? > status;"
  command+=" printf '%s' $sentinel; sleep 600"
  if ! tmux_private new-session -d -s "$case_name" -x "$columns" -y 60 -c "$folder" "$command"; then
    fail "tmux could not start a session"
    return 1
  fi
  local tries=0
  until tmux_private capture-pane -p -t "$case_name" | grep -q "$sentinel"; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ]; then
      fail "the run did not finish within 10 seconds"
      return 1
    fi
    sleep 0.05
  done
  tmux_private capture-pane -p -J -t "$case_name" -S 0 -E 49 | sed 's/ *$//' | head -n 25 > "$folder/rows.txt"
  tmux_private capture-pane -p -e -N -t "$case_name" > "$folder/cells.ans"
  tmux_private kill-session -t "$case_name"
}

expect_status() {
  local folder=$1 want=$2 got
  got=$(cat "$folder/status" 2>/dev/null)
  [ "$got" = "$want" ] || fail "exit status '$got', expected $want"
}

expect_rows() {
  local folder=$1 expected_file=$2
  if ! diff -u "$expected_file" "$folder/rows.txt" > "$folder/rows.diff"; then
    fail "the terminal rows differ from $expected_file (- expected, + in the pane):"
    cat "$folder/rows.diff"
  fi
}

expect_row() {
  local folder=$1 row=$2 pattern=$3 text
  text=$(sed -n "${row}p" "$folder/rows.txt")
  [[ $text =~ $pattern ]] || fail "row $row is '$text', expected it to match '$pattern'"
}

# The cell at <row> <column> (1-based) of cells.ans as "char fg bg blink", colours as r;g;b
# ("default" when none is set), blink 1 or 0. The SGR state runs on across rows as tmux writes it.
cell_at() {
  perl -CS -Mutf8 -e '
    my ($want_row, $want_col, $path) = @ARGV;
    open(my $in, "<:encoding(UTF-8)", $path) or die "cannot read $path\n";
    my %sgr = (fg => "default", bg => "default", blink => 0);
    my $row = 0;
    while (my $line = <$in>) {
      chomp $line;
      $row++;
      my $col = 0;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;:]*)m//) {
          my @p = split /[;:]/, $1;
          @p = (0) unless @p;
          while (@p) {
            my $c = shift @p;
            $c = 0 if $c eq "";
            if ($c == 0) { %sgr = (fg => "default", bg => "default", blink => 0); }
            elsif ($c == 5) { $sgr{blink} = 1; }
            elsif ($c == 25) { $sgr{blink} = 0; }
            elsif ($c == 38 || $c == 48) {
              my $key = $c == 38 ? "fg" : "bg";
              my $kind = shift @p // "";
              if ($kind eq "2") { $sgr{$key} = join(";", splice(@p, 0, 3)); }
              elsif ($kind eq "5") { $sgr{$key} = "index " . shift @p; }
            }
            elsif ($c == 39) { $sgr{fg} = "default"; }
            elsif ($c == 49) { $sgr{bg} = "default"; }
            elsif (($c >= 30 && $c <= 37) || ($c >= 90 && $c <= 97)) { $sgr{fg} = "index $c"; }
            elsif (($c >= 40 && $c <= 47) || ($c >= 100 && $c <= 107)) { $sgr{bg} = "index $c"; }
          }
          next;
        }
        if ($line =~ s/^\e\[[0-9;:?]*[A-Za-z]//) { next; }
        my $char = substr($line, 0, 1, "");
        $col++;
        if ($row == $want_row && $col == $want_col) {
          print "$char $sgr{fg} $sgr{bg} $sgr{blink}\n";
          exit 0;
        }
      }
    }
    print "none\n";
  ' "$1" "$2" "$3"
}

expect_cell() {
  local folder=$1 row=$2 col=$3 want=$4 what=$5 got
  got=$(cell_at "$row" "$col" "$folder/cells.ans")
  [ "$got" = "$want" ] || fail "$what: cell row $row column $col is '$got', expected '$want'"
}

# What the same run shows in a pipe: the plain-text rows the pane must match.
plain_rows() {
  (cd "$1" && faketime "$fixed_clock" "$binary" > plain.txt)
}

light_red='255;85;85'
light_green='85;255;85'
light_grey='170;170;170'
blue='0;0;170'

# The showcase: every row, a light-red title after ESC[1;31m, the blue of ESC[44;2J on a cell
# that only the clear reached, and the blinking ESC[5m word of the caller on line.
case_dir="$work/showcase"
mkdir -p "$case_dir"
cp "$source_dir/examples/quorvin.frm" "$case_dir/"
if run_in_pane showcase "$case_dir"; then
  expect_status "$case_dir" 0
  expect_rows "$case_dir" "$source_dir/examples/expected/quorvin.txt"
  expect_cell "$case_dir" 2 4 "R $light_red $blue 0" "light-red title"
  expect_cell "$case_dir" 20 1 "  $light_grey $blue 0" "screen cleared to blue"
  expect_cell "$case_dir" 9 30 "O $light_green $blue 1" "blinking word"
  expect_cell "$case_dir" 9 24 "1 $light_grey $blue 0" "text before the blinking word"
fi

# No template: the banner, then the run-time error for code 2, exit status 2.
case_dir="$work/missing"
mkdir -p "$case_dir"
plain_rows "$case_dir"
if run_in_pane missing-template "$case_dir"; then
  expect_status "$case_dir" 2
  expect_rows "$case_dir" "$case_dir/plain.txt"
  expect_row "$case_dir" 2 '^QuorvinOutput 1\.0'
  expect_row "$case_dir" 5 '^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.$'
fi

# A template error: the banner and the two lines, exit status 0.
case_dir="$work/template-error"
mkdir -p "$case_dir"
cp "$source_dir/examples/template-error.frm" "$case_dir/quorvin.frm"
if run_in_pane template-error "$case_dir"; then
  expect_status "$case_dir" 0
  expect_rows "$case_dir" "$source_dir/examples/expected/template-error.txt"
  expect_row "$case_dir" 5 '^Error in quorvin\.frm in line 5\.$'
  expect_row "$case_dir" 6 '^Please inform sysop\.$'
fi

# A percent function with three arguments: error 11, exit status 11.
case_dir="$work/error-11"
mkdir -p "$case_dir"
printf '[HEADER_BEGIN]\r\nBars $PERCENT(1,2,3)\r\n[USER]\r\n[HEADER_END]\r\n' > "$case_dir/quorvin.frm"
plain_rows "$case_dir"
if run_in_pane error-11 "$case_dir"; then
  expect_status "$case_dir" 11
  expect_rows "$case_dir" "$case_dir/plain.txt"
  expect_row "$case_dir" 5 '^Error #11: Invalid number of parameters in function \$percent$'
fi

# The break key: the template is the terminal itself, so the run waits reading it, and Ctrl-C
# ends the run at once with "^C" on the screen and exit status 255. The shell keeps running
# (its trap) to record the status; the program starts with SIGINT at its default.
case_dir="$work/break-key"
case_name=break-key
mkdir -p "$case_dir"
ln -s /dev/tty "$case_dir/quorvin.frm"
command="trap : INT; $(printf '%q' "$binary"); echo \$? > status; printf '%s' $sentinel; sleep 600"
if tmux_private new-session -d -s "$case_name" -x 100 -y 30 -c "$case_dir" "$command"; then
  sleep 0.5
  tmux_private send-keys -t "$case_name" C-c
  tries=0
  until tmux_private capture-pane -p -t "$case_name" | grep -q "$sentinel" || [ $tries -gt 200 ]; do
    tries=$((tries + 1))
    sleep 0.05
  done
  tmux_private capture-pane -p -t "$case_name" > "$case_dir/rows.txt"
  tmux_private kill-session -t "$case_name"
  expect_status "$case_dir" 255
  grep -q '^\^C$' "$case_dir/rows.txt" || fail "no row '^C' on the screen: $(cat "$case_dir/rows.txt")"
else
  fail "tmux could not start a session"
fi

# Without COLORTERM the 16 standard colours: VGA light red is bright red (91), its blue the
# terminal's blue (44), light green bright green (92), light grey white (37).
case_dir="$work/sixteen-colours"
mkdir -p "$case_dir"
cp "$source_dir/examples/quorvin.frm" "$case_dir/"
if run_in_pane sixteen-colours "$case_dir" 100 TERM=xterm; then
  expect_status "$case_dir" 0
  expect_rows "$case_dir" "$source_dir/examples/expected/quorvin.txt"
  expect_cell "$case_dir" 2 4 "R index 91 index 44 0" "light-red title"
  expect_cell "$case_dir" 20 1 "  index 37 index 44 0" "screen cleared to blue"
  expect_cell "$case_dir" 9 30 "O index 92 index 44 1" "blinking word"
  grep -q '38;2' "$case_dir/cells.ans" && fail "a 24-bit colour without COLORTERM"
fi

# NO_COLOR (even beside COLORTERM) and TERM=dumb: the plain-text screen, no colour at all.
for plain_case in "no-color NO_COLOR=1 COLORTERM=truecolor" "dumb TERM=dumb COLORTERM=24bit"; do
  read -r name first second <<<"$plain_case"
  case_dir="$work/$name"
  mkdir -p "$case_dir"
  cp "$source_dir/examples/quorvin.frm" "$case_dir/"
  if run_in_pane "$name" "$case_dir" 100 "$first" "$second"; then
    expect_status "$case_dir" 0
    expect_rows "$case_dir" "$source_dir/examples/expected/quorvin.txt"
    expect_cell "$case_dir" 2 4 "R default default 0" "title without colour"
    grep -q $'\e\[[0-9;]*[1-9][0-9;]*m' "$case_dir/cells.ans" && fail "a colour in the plain-text screen"
  fi
done

# A 70-column pane: the whole frame, each row wrapped once, and one line on standard error.
case_dir="$work/narrow"
mkdir -p "$case_dir"
cp "$source_dir/examples/quorvin.frm" "$case_dir/"
if run_in_pane narrow "$case_dir" 70; then
  expect_status "$case_dir" 0
  expect_rows "$case_dir" "$source_dir/examples/expected/quorvin.txt"
  expected_note='quorvin-output: the terminal is 70x60, smaller than the 80x25 screen; its rows wrap'
  [ "$(cat "$case_dir/stderr.txt")" = "$expected_note" ] ||
    fail "standard error is '$(cat "$case_dir/stderr.txt")', expected '$expected_note'"
fi
# quorvin-render without --format: the same choice of colours, the same note.
if [ -n "$render" ]; then
  case_dir="$work/render-narrow"
  mkdir -p "$case_dir"
  cp "$source_dir/examples/quorvin.frm" "$case_dir/"
  pane_program=("$render" --at "$test_clock")
  if run_in_pane render-narrow "$case_dir" 70 TERM=xterm; then
    expect_status "$case_dir" 0
    expect_rows "$case_dir" "$source_dir/examples/expected/quorvin.txt"
    # The pane's line 3 is screen row 2, row 1 having wrapped onto two lines.
    expect_cell "$case_dir" 3 4 "R index 91 index 44 0" "light-red title"
    expected_note='quorvin-render: the terminal is 70x60, smaller than the 80x25 screen; its rows wrap'
    [ "$(cat "$case_dir/stderr.txt")" = "$expected_note" ] ||
      fail "standard error is '$(cat "$case_dir/stderr.txt")', expected '$expected_note'"
  fi
  case_dir="$work/render-no-color"
  mkdir -p "$case_dir"
  cp "$source_dir/examples/quorvin.frm" "$case_dir/"
  if run_in_pane render-no-color "$case_dir" 100 NO_COLOR=yes COLORTERM=truecolor; then
    expect_status "$case_dir" 0
    expect_rows "$case_dir" "$source_dir/examples/expected/quorvin.txt"
    expect_cell "$case_dir" 2 4 "R default default 0" "title without colour"
  fi
  # Asked for by name, ansi shows in the terminal's colours, NO_COLOR or not.
  case_dir="$work/render-ansi"
  mkdir -p "$case_dir"
  cp "$source_dir/examples/quorvin.frm" "$case_dir/"
  pane_program=("$render" --at "$test_clock" --format ansi)
  if run_in_pane render-ansi "$case_dir" 100 NO_COLOR=1 TERM=xterm; then
    expect_status "$case_dir" 0
    expect_rows "$case_dir" "$source_dir/examples/expected/quorvin.txt"
    expect_cell "$case_dir" 2 4 "R index 91 index 44 0" "light-red title"
  fi
  pane_program=("$binary")
fi
[ -s "$work/showcase/stderr.txt" ] && case_name=showcase && fail "standard error at 100 columns: $(cat "$work/showcase/stderr.txt")"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all terminal checks passed"
