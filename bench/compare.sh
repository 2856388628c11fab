#!/usr/bin/env bash
# The whole process of quorvin-output beside `cat quorvin.frm` and `/bin/true` on the same
# template: instructions under callgrind (deterministic) and wall time under hyperfine (when
# installed), each with the ratio quorvin-output / reference; then the png picture of quorvin-render
# beside ansilove drawing the same cells; then the authoring paths beside what a user would use
# instead. A summary table of every figure and its goal ends the run.
#
#   bench/compare.sh [executable [template]]
#
# Defaults: build/quorvin-output and examples/quorvin.frm (the showcase). Generated templates are
# measured as well: the worst-case line in every place a line is printed, the heaviest template
# (50 lines of 255 characters, every printed line that worst-case line), and the heavy shapes of
# bench/heavy_shapes.sh (percent calls at the front of every line, one macro repeated past the
# five passes, names at small widths, escape-dense lines, a 46-line caller section). Every
# command runs in a temporary folder that holds the template as quorvin.frm, with stdout on
# /dev/null (pipe mode); terminal mode is measured under `script` when that is installed.
#
# The other parts of quorvin-render (RENDER, default: beside the executable) run once its
# `--help` lists their option, and are skipped with the reason otherwise: --check of every heavy
# template against its plain preview, the --watch redraw delay (build/bench/watch_delay_bench,
# WATCH_BENCH=path), the editor server's didChange-to-diagnostics delay (--lsp, through
# bench/lsp_latency.py), --import-art of a generated 24-row art file (with live macros under
# --keep-macros when offered) against ansilove rendering that file. The studio's keystroke-to-
# preview delay runs through bench/studio_latency.sh (STUDIO_BENCH) on the page built beside the
# executable (STUDIO_PAGE) when node is there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$root/build/quorvin-output}")
showcase=$(realpath "${2:-$root/examples/quorvin.frm}")
test_clock=$(<"$root/tests/test_clock.txt")  # the clock of the tests' goldens
runs=${RUNS:-300}
render=${RENDER:-$(dirname "$exe")/quorvin-render}

[ -x "$exe" ] || { echo "no executable at $exe (build it first: make build)" >&2; exit 1; }
[ -f "$showcase" ] || { echo "no template at $showcase" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
summary="$work/summary"
: >"$summary"
# One row of the closing table: what, figure, goal.
note() { printf '| %s | %s | %s |\n' "$1" "$2" "$3" >>"$summary"; }

# The same worst case as the benchmark binary builds: five percent functions with macro arguments,
# then a filler of eight macros, cut at 255 characters.
worst_line() {
  local line="" i
  for i in 1 2 3 4 5; do line+='$percent(@HOUR,@MIN)'; done
  while [ ${#line} -lt 255 ]; do line+='@MIN@DAY@HOUR@NODE(3)@MONTH@TIMES_ON@SPEED@NAME(9)'; done
  printf '%s' "${line:0:255}"
}
padded() { printf '%-255s' "$1"; }

make_worst_case() {
  local line n=0
  line=$(worst_line)
  {
    padded '[HEADER_BEGIN]'; printf '\r\n'; n=1
    while [ $n -lt 24 ]; do printf '%s\r\n' "$line"; n=$((n + 1)); done
    padded '[USER]'; printf '\r\n'
    printf '%s\r\n' "$line"
    padded '[HEADER_END]'; printf '\r\n'; n=27
    while [ $n -lt 49 ]; do printf '%s\r\n' "$line"; n=$((n + 1)); done
    printf '%s\r\n' "$(printf 'ONLINE=%s' "$line" | cut -c1-255)"
  } >"$1"
}

# The worst-case line once in each place a line is printed: header, caller section (so once for
# the past caller and once, through ONLINE, for the caller on line) and footer.
make_worst_line() {
  local line
  line=$(worst_line)
  {
    printf '[HEADER_BEGIN]\r\n%s\r\n[USER]\r\n%s\r\n[HEADER_END]\r\n%s\r\n[SKIP]\r\n' "$line" "$line" "$line"
    printf '%s\r\n' "$(printf 'ONLINE=%s' "$line" | cut -c1-255)"
  } >"$1"
}

# Instructions of one command run in the current folder, stdout on /dev/null.
instructions() {
  local log="$work/callgrind.log"
  # A check that reports findings may end non-zero; its instructions count all the same.
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$log" "$@" >/dev/null || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
}

# The same inside a pseudo-terminal, so that quorvin-output presents its colour frame.
instructions_in_terminal() {
  local log="$work/callgrind.log" line
  printf -v line '%q ' valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$log" "$@"
  script -qec "$line" /dev/null >/dev/null </dev/null
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else printf "n/a" }'; }

measure() {
  local name=$1 template=$2 dir="$work/$1"
  mkdir -p "$dir"
  cp "$template" "$dir/quorvin.frm"
  cd "$dir"
  echo "== $name: $(wc -l <quorvin.frm) lines, $(wc -c <quorvin.frm) bytes"

  local q c t
  q=$(instructions "$exe")
  c=$(instructions cat quorvin.frm)
  t=$(instructions /bin/true)
  printf '  instructions (callgrind, pipe mode)\n'
  printf '    %-22s %10d\n' quorvin-output "$q" "cat quorvin.frm" "$c" /bin/true "$t"
  printf '    ratio to cat:  %s\n    ratio to true: %s\n' "$(ratio "$q" "$c")" "$(ratio "$q" "$t")"
  note "$name / cat, instructions" "$(ratio "$q" "$c") ($q against $c)" "${3:-}"

  if command -v script >/dev/null; then
    local qt ct
    qt=$(instructions_in_terminal "$exe")
    ct=$(instructions_in_terminal cat quorvin.frm)
    printf '  instructions (callgrind, terminal mode under script)\n'
    printf '    %-22s %10d\n' quorvin-output "$qt" "cat quorvin.frm" "$ct"
    printf '    ratio to cat:  %s\n' "$(ratio "$qt" "$ct")"
  else
    echo "  terminal mode skipped: script is not installed (package bsdutils)"
  fi

  if command -v hyperfine >/dev/null; then
    local csv="$work/$name.csv"
    hyperfine -N --style none --warmup 20 --runs "$runs" --export-csv "$csv" \
      "$exe" "cat quorvin.frm" "/bin/true" >/dev/null 2>&1
    # CSV columns: command, mean, stddev, median, user, system, min, max (seconds).
    awk -F, -v runs="$runs" '
      NR > 1 { name[NR - 1] = $1; mean[NR - 1] = $2; median[NR - 1] = $4; n = NR - 1 }
      END {
        printf "  wall time (hyperfine, %d runs, pipe mode)\n", runs
        for (i = 1; i <= n; ++i) printf "    %-22s mean %7.1f us  median %7.1f us\n", (i == 1 ? "quorvin-output" : name[i]), mean[i] * 1e6, median[i] * 1e6
        printf "    median ratio to cat:  %.3f\n    median ratio to true: %.3f\n", median[1] / median[2], median[1] / median[3]
      }' "$csv"
  else
    echo "  wall time skipped: hyperfine is not installed (apt-get install hyperfine)"
  fi
  cd - >/dev/null
}

# --- quorvin-render beside its peers ---------------------------------------------------------

render_has() { [ -x "$render" ] && "$render" --help 2>/dev/null | grep -q -- "$1"; }
skip() { echo "  $1 skipped: $2"; }

# Median wall time of two commands under hyperfine, and their ratio first / second.
wall_pair() {
  local title=$1 first=$2 second=$3 goal=${4:-} csv="$work/pair.csv" figure
  if ! command -v hyperfine >/dev/null; then skip "$title" "hyperfine is not installed"; return; fi
  hyperfine -N -i --style none --warmup 5 --runs "$((runs < 50 ? runs : 50))" --export-csv "$csv" "$first" "$second" >/dev/null 2>&1 ||
    { skip "$title" "a command failed: $first | $second"; return; }
  awk -F, -v title="$title" '
    NR > 1 { name[NR - 1] = $1; median[NR - 1] = $4 }
    END {
      printf "  %s (hyperfine median)\n", title
      for (i = 1; i <= 2; ++i) printf "    %-60s %9.1f us\n", name[i], median[i] * 1e6
      printf "    ratio: %.3f\n", median[1] / median[2]
    }' "$csv"
  figure=$(awk -F, 'NR > 1 { m[NR - 1] = $4 } END { printf "%.3f (%.2f ms against %.2f ms)", m[1] / m[2], m[1] * 1e3, m[2] * 1e3 }' "$csv")
  note "$title, wall time" "$figure" "$goal"
}

# A 24-row art file of code-page-437 blocks in the sixteen colours, CR LF line ends: COLUMNS
# (default 75, a multiple of 5) wide.
make_art() {
  local row column line groups=$((${2:-75} / 5))
  {
    for row in $(seq 0 23); do
      line=""
      for column in $(seq 0 $((groups - 1))); do
        line+=$(printf '\033[%d;%d;%dm\xdb\xb2\xb1\xb0\xdc' $(((row + column) % 2)) $((30 + (row + column) % 8)) $((40 + (row * 3 + column) % 8)))
      done
      printf '%s\033[0m\r\n' "$line"
    done
  } >"$1"
}

# 45 columns of the same art, then live macros in every row (the clock and the date; a caller's
# name in the one row that is the caller block), as --keep-macros keeps them.
make_art_with_macros() {
  local row
  make_art "$work/plain-art.ans" 45
  {
    for row in $(seq 0 23); do
      sed -n "$((row + 1))p" "$work/plain-art.ans" | tr -d '\r\n'
      if [ "$row" = 11 ]; then
        printf '\033[1;37m@HOUR:@MIN @DAY.@MONTH @NAME(9)\033[0m\r\n'
      else
        printf '\033[1;37m@HOUR:@MIN @DAY.@MONTH\033[0m\r\n'
      fi
    done
  } >"$1"
}

# --check of a template against its plain preview, in instructions; both in the current folder.
check_against_preview() {
  local name=$1 file=$2 at=$3 plain checked
  plain=$(instructions "$render" --at "$at" --format text "$file")
  checked=$(instructions "$render" --check "$file")
  printf '    %-18s --check %10d  --format text %10d  ratio %s\n' "$name" "$checked" "$plain" "$(ratio "$checked" "$plain")"
  note "--check / preview, $name, instructions" "$(ratio "$checked" "$plain") ($checked against $plain)" "at most 3"
}

measure_render() {
  echo "== quorvin-render: $render"
  if [ ! -x "$render" ]; then skip "every quorvin-render part" "no executable at $render"; return; fi
  local dir="$work/render" at="$test_clock" shape
  mkdir -p "$dir"
  cp "$work/heaviest.frm" "$work"/shapes/*.frm "$dir/"
  cp "$showcase" "$dir/showcase.frm"
  cd "$dir"

  if render_has --check; then
    printf '  --check of each heavy template against its plain preview (callgrind; goal: at most 3)\n'
    for shape in heaviest "${shapes[@]}"; do check_against_preview "$shape" "$shape.frm" "$at"; done
    wall_pair "--check against the plain preview, heaviest" "$render --check heaviest.frm" \
      "$render --at '$at' --format text heaviest.frm"
  else
    skip "--check" "quorvin-render has no --check yet"
  fi

  if render_has --watch; then
    local watch_bench
    # Built with the benchmarks, in the bench/ folder of the build that holds the executable.
    watch_bench=${WATCH_BENCH:-$(dirname "$exe")/bench/watch_delay_bench}
    if [ -x "$watch_bench" ]; then
      echo "  --watch redraw delay, write to frame (goal: under 20 ms): $watch_bench"
      "$watch_bench" --benchmark_filter=WatchWriteToFrame 2>/dev/null | sed 's/^/    /'
    else
      skip "--watch" "no $watch_bench (built with libbenchmark-dev: make build)"
    fi
  else
    skip "--watch" "quorvin-render has no --watch yet"
  fi

  if render_has --lsp && command -v python3 >/dev/null; then
    local lsp
    echo "  editor server, didChange to publishDiagnostics on the showcase (goal: under 5 ms)"
    if lsp=$(python3 "$root/bench/lsp_latency.py" "$render" showcase.frm 100); then
      echo "    $lsp"
      note "editor server, didChange to diagnostics, showcase" "${lsp#*: }" "under 5 ms"
    else
      skip "the editor server" "bench/lsp_latency.py failed"
    fi
    local lsp_bench=${LSP_BENCH:-$(dirname "$exe")/bench/lsp_delay_bench}
    if [ -x "$lsp_bench" ]; then
      echo "  the same through $lsp_bench"
      "$lsp_bench" --benchmark_filter=LspChangeToDiagnostics 2>/dev/null | sed 's/^/    /'
    fi
  else
    skip "the editor server" "quorvin-render has no --lsp yet, or python3 is missing"
  fi

  # The studio's own script (bench/studio_latency.sh, or STUDIO_BENCH) on the page built beside
  # the executable: given the showcase, it prints its lines and the figure alone last.
  local page=${STUDIO_PAGE:-$(dirname "$exe")/studio/quorvin-studio.html}
  local studio=${STUDIO_BENCH:-$root/bench/studio_latency.sh}
  if [ -x "$studio" ] && [ -f "$page" ] && command -v node >/dev/null; then
    local figure
    echo "  studio, keystroke to redrawn preview in headless Chromium (goal: median under 16 ms): $studio"
    if figure=$(STUDIO_PAGE="$page" "$studio" "$showcase" 2>&1); then
      echo "$figure" | sed '$d' | sed 's/^/    /'
      note "studio, keystroke to preview, showcase" "$(echo "$figure" | tail -1)" "median under 16 ms"
    else
      skip "the studio" "$studio failed: $(echo "$figure" | tail -1)"
    fi
  else
    skip "the studio" "needs node, $studio and the page $page (make studio; npm ci in studio/)"
  fi

  if render_has --import-art && command -v ansilove >/dev/null; then
    make_art art.ans
    wall_pair "--import-art of a 24-row art file against ansilove rendering it" \
      "$render --import-art art.ans --output imported.frm" "ansilove -q -o art.png art.ans"
    if render_has --keep-macros; then
      make_art_with_macros live.ans
      wall_pair "--import-art --keep-macros of a 24-row art with live macros against ansilove" \
        "$render --import-art live.ans --keep-macros --output live.frm" "ansilove -q -o live.png live.ans" \
        "the import under 50 ms"
    else
      skip "--import-art --keep-macros" "quorvin-render has no --keep-macros yet"
    fi
  else
    skip "--import-art" "quorvin-render has no --import-art yet, or ansilove is missing"
  fi
  cd - >/dev/null
}

make_worst_line "$work/worst-case-line.frm"
make_worst_case "$work/heaviest.frm"
"$root/bench/heavy_shapes.sh" "$work/shapes"
shapes=(percent-front repeated-macro narrow-names escape-dense caller-section)
echo "executable: $exe"
measure showcase "$showcase" "at most 0.85"
measure worst-case-line "$work/worst-case-line.frm"
measure heaviest "$work/heaviest.frm" "at most 2.5"
for shape in "${shapes[@]}"; do measure "$shape" "$work/shapes/$shape.frm" "at most 2.5"; done

# The png picture of the showcase beside ansilove drawing the same cells from a .bin screen
# (character and attribute a cell, 160 bytes a row, made here from the cell dump). Goal: at most
# half of ansilove's wall time.
measure_png() {
  local render ansilove_bin="$work/showcase.bin"
  render=$(dirname "$exe")/quorvin-render
  echo "== png picture of the showcase against ansilove"
  if [ ! -x "$render" ] || ! command -v ansilove >/dev/null || ! command -v hyperfine >/dev/null; then
    echo "  skipped: needs $render, ansilove and hyperfine"
    return
  fi
  "$render" --at "$test_clock" --format cells "$showcase" | python3 -c '
import sys
from pathlib import Path
# The byte of each glyph: its picture in code page 437 (blanks and 0x7F as the dump writes them).
glyph = {bytes([b]).decode("cp437"): b for b in range(255, 0x1F, -1)}
glyph.update({p: i + 1 for i, p in enumerate("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")})
glyph.update({"⌂": 0x7F, " ": 0x20})
lines = sys.stdin.read().split("\n")
out = bytearray()
for row in range(25):
    text, attributes = lines[row].ljust(80), lines[25 + row].split(" ")
    for column in range(80):
        out += bytes([glyph[text[column]], int(attributes[column], 16)])
Path(sys.argv[1]).write_bytes(out)
' "$ansilove_bin"
  local q a
  q=$(instructions "$render" --at "$test_clock" --format png --output "$work/showcase.png" "$showcase")
  a=$(instructions ansilove -q -t bin -c 80 -o "$work/ansilove.png" "$ansilove_bin")
  printf '  instructions (callgrind)\n'
  printf '    %-22s %10d\n' "quorvin-render png" "$q" "ansilove .bin" "$a"
  printf '    ratio to ansilove: %s\n' "$(ratio "$q" "$a")"
  local csv="$work/png.csv"
  hyperfine -N --style none --warmup 20 --runs "$runs" --export-csv "$csv" \
    "$render --at '$test_clock' --format png --output $work/showcase.png $showcase" \
    "ansilove -q -t bin -c 80 -o $work/ansilove.png $ansilove_bin" >/dev/null 2>&1
  awk -F, -v runs="$runs" '
    NR > 1 { mean[NR - 1] = $2; median[NR - 1] = $4 }
    END {
      printf "  wall time (hyperfine, %d runs)\n", runs
      printf "    %-22s mean %7.1f us  median %7.1f us\n", "quorvin-render png", mean[1] * 1e6, median[1] * 1e6
      printf "    %-22s mean %7.1f us  median %7.1f us\n", "ansilove .bin", mean[2] * 1e6, median[2] * 1e6
      printf "    median ratio to ansilove: %.3f (goal: at most 0.5)\n", median[1] / median[2]
    }' "$csv"
}
measure_png
measure_render

echo "== summary"
echo "| figure | value | goal |"
echo "|---|---|---|"
cat "$summary"
