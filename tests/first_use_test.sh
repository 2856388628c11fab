#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The first-use table: what a sysop meets on first use of the tools, one row per case, each with
# the command a sysop would type and what must come of it. A row whose tool is missing is skipped.
# Usage: first_use_test.sh <quorvin-render binary> <source folder> <build folder>
# Prints one line per row and "N passed, N failed, N skipped"; exit 1 when a row failed.
set -u

binary=$1
source_dir=$2
build_dir=$3
[[ $binary == /* ]] || binary=$PWD/$binary
[[ $source_dir == /* ]] || source_dir=$PWD/$source_dir
[[ $build_dir == /* ]] || build_dir=$PWD/$build_dir
source "$source_dir/tests/tmux_support.sh"
test_clock=$(<"$(dirname "${BASH_SOURCE[0]}")/test_clock.txt")  # the tests' clock, as --at takes it
crlf() { printf '%s\r\n' "$@"; }
skip_code=77
needs() {
  local tool
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || { why="needs $tool"; return 1; }; done
}

# --- --watch in a tmux pane ---------------------------------------------------------------------
pane_number=0
# start_watch <rows> <columns> <folder> <arguments...>: a new pane running --watch; sets $pane.
start_watch() {
  local rows=$1 columns=$2 folder=$3
  shift 3
  pane_number=$((pane_number + 1))
  pane=p$pane_number
  tmux_private new-session -d -s "$pane" -x "$columns" -y "$rows" -c "$folder" \
    "$(printf '%q' "$binary") --watch --at $(printf '%q' "$test_clock") $*; sleep 600"
}
screen() { tmux_private capture-pane -p -t "$pane" 2>&1; }
# shows <text>: until the pane shows it, at most 10 seconds.
shows() {
  local tries=0
  until screen | grep -qF -- "$1"; do
    tries=$((tries + 1))
    [ $tries -gt 200 ] && { why="the pane never showed '$1'"; return 1; }
    sleep 0.05
  done
}

watch_follows_a_linked_template() {
  needs tmux || return $skip_code
  mkdir -p "$work/linked/real"
  crlf '[HEADER_BEGIN]' $'\e[2JFirst draft' '[USER]' '[HEADER_END]' > "$work/linked/real/board.frm"
  ln -s real/board.frm "$work/linked/quorvin.frm"
  start_watch 32 100 "$work/linked"
  shows "First draft" || return 1
  crlf '[HEADER_BEGIN]' $'\e[2JSecond draft' '[USER]' '[HEADER_END]' > "$work/linked/real/board.frm"
  shows "Second draft"
}

watch_sees_its_folder_made_again() {
  needs tmux || return $skip_code
  mkdir -p "$work/again/boards"
  crlf '[HEADER_BEGIN]' $'\e[2JBefore' '[USER]' '[HEADER_END]' > "$work/again/boards/quorvin.frm"
  start_watch 32 100 "$work/again" boards/quorvin.frm
  shows "Before" || return 1
  rm -r "$work/again/boards"
  shows "No such file" || return 1
  mkdir "$work/again/boards"
  crlf '[HEADER_BEGIN]' $'\e[2JAfter' '[USER]' '[HEADER_END]' > "$work/again/boards/quorvin.frm"
  shows "After"
}

watch_shows_the_whole_board_in_80x25() {
  needs tmux || return $skip_code
  mkdir -p "$work/classic"
  crlf '; accept terminals' '[HEADER_BEGIN]' $'\e[2J\e[24;1HRow 24\e[25;1HRow 25 @NAEM(\e[H' '[USER]' '[HEADER_END]' > "$work/classic/quorvin.frm"
  start_watch 25 80 "$work/classic"
  shows "Row 25 @NAEM(" || return 1
  [ "$(screen | sed -n 24p | sed 's/ *$//')" = "Row 24" ] || { why="row 24 is '$(screen | sed -n 24p)'"; return 1; }
  local title
  title=$(tmux_private display-message -p -t "$pane" '#{pane_title}')
  [[ $title == *"quorvin.frm - saved "*" - 0 errors, 1 warning - f: findings - q ends"* ]] ||
    { why="the window title is '$title'"; return 1; }
  tmux_private send-keys -t "$pane" f
  shows 'warning: "@NAEM(" is no macro'
}

watch_says_what_a_small_terminal_needs() {
  needs tmux || return $skip_code
  mkdir -p "$work/small"
  crlf '[HEADER_BEGIN]' 'Hello' '[USER]' '[HEADER_END]' > "$work/small/quorvin.frm"
  start_watch 20 60 "$work/small"
  shows "The preview needs 80x25; this terminal is 60x20." || return 1
  tmux_private resize-window -t "$pane" -x 80 -y 22
  shows "rows 22-25 hidden, needs 25 rows - q ends"
}

# --- the file tools -----------------------------------------------------------------------------
convert_names_every_missing_character() {
  mkdir -p "$work/convert"
  printf 'Price: 5 \xe2\x82\xac\nok\nfrom \xe2\x86\x90 to \xe2\x82\xac\n' > "$work/convert/typed.txt"
  local errors
  errors=$(cd "$work/convert" && "$binary" --convert typed.txt -o out.frm 2>&1)
  local want="quorvin-render: typed.txt:1:10: U+20AC '€' has no code-page-437 character
quorvin-render: typed.txt:3:6: U+2190 '←' is the picture of byte 27, the escape, which the board never shows as a character
quorvin-render: typed.txt:3:11: U+20AC '€' has no code-page-437 character"
  [ "$errors" = "$want" ] || { why="standard error is '$errors'"; return 1; }
  [ ! -e "$work/convert/out.frm" ] || { why="out.frm was written"; return 1; }
}

# --- the html page ------------------------------------------------------------------------------
html_text_is_searched_and_selected() {
  needs chromium python3 || return $skip_code
  python3 "$source_dir/tests/render_html_browser_test.py" --text-only "$binary" "$source_dir/examples/quorvin.frm" \
    >"$work/browser.log" 2>&1 || { why=$(tr '\n' ' ' <"$work/browser.log"); return 1; }
}

png_and_html_draw_the_vga_font() {
  local template=$source_dir/examples/quorvin.frm form font
  for form in png html; do
    for font in default vga unifont; do
      local options=()
      [ $font = default ] || options=(--font "$font")
      "$binary" --at "$test_clock" --format $form "${options[@]}" -o "$work/$font.$form" "$template" \
        2>"$work/font.err" || { why="--format $form ${options[*]}: $(cat "$work/font.err")"; return 1; }
    done
    cmp -s "$work/default.$form" "$work/vga.$form" || { why="the default $form is not --font vga"; return 1; }
    ! cmp -s "$work/vga.$form" "$work/unifont.$form" || { why="--font unifont draws the same $form"; return 1; }
  done
}

# --- completion, packaging and the build ---------------------------------------------------------
completion_offers_the_readmes_files() {
  mkdir -p "$work/complete"
  touch "$work/complete/typed.txt" "$work/complete/Board.FRM"
  local got
  got=$(cd "$work/complete" && bash -c '
    source "$1"
    offer() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quorvin_render; echo "${COMPREPLY[*]}"; }
    echo "$(offer quorvin-render --convert t)|$(offer quorvin-render B)|$(complete -p quorvin-render)"' _ \
    "$source_dir/completion/quorvin-render")
  [[ $got == "typed.txt|Board.FRM|complete -o default "* ]] || { why="offered '$got'"; return 1; }
}

sanitized_build() { grep -q '^QUORVIN_SANITIZE:STRING=.' "$build_dir/CMakeCache.txt"; }

package_is_lintian_clean() {
  needs lintian cpack dpkg-shlibdeps || return $skip_code
  sanitized_build && { why="the sanitizer build is not packaged"; return $skip_code; }
  cpack -G DEB -B "$work/package" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { why="cpack failed: $(tail -3 "$work/cpack.log")"; return 1; }
  lintian --fail-on error,warning "$work"/package/*.deb >"$work/lintian.log" 2>&1 ||
    { why="lintian: $(grep -v 'root privileges' "$work/lintian.log" | tr '\n' ' ')"; return 1; }
}

make_install_puts_everything_under_prefix() {
  # Staged (DESTDIR), so that an install that ignored PREFIX could not reach the machine's folders.
  make -s -C "$source_dir" install BUILD="$build_dir" PREFIX="/opt/quorvin" DESTDIR="$work/stage" JOBS=2 \
    >"$work/install.log" 2>&1 || { why="make install failed: $(tail -3 "$work/install.log")"; return 1; }
  local file
  for file in bin/quorvin-output bin/quorvin-render share/man/man1/quorvin-render.1.gz \
    share/bash-completion/completions/quorvin-render share/doc/quorvin-output/copyright; do
    [ -f "$work/stage/opt/quorvin/$file" ] || { why="no $file under PREFIX"; return 1; }
  done
}

first_make_run_builds_only_the_program() {
  make -s -C "$source_dir" run BUILD="$work/fresh" JOBS=4 >"$work/run.out" 2>"$work/run.err" ||
    { why="make run failed: $(tail -3 "$work/run.err")"; return 1; }
  [ "$(wc -l <"$work/run.err")" -eq 1 ] && grep -q '^make run: building quorvin-output' "$work/run.err" ||
    { why="standard error is '$(cat "$work/run.err")'"; return 1; }
  grep -q 'Recent callers' "$work/run.out" || { why="no preview: $(head -3 "$work/run.out")"; return 1; }
  [ ! -e "$work/fresh/quorvin-render" ] && [ ! -e "$work/fresh/tests/quorvin_tests" ] ||
    { why="it built more than quorvin-output"; return 1; }
}

make_clean_keeps_the_checkout() {
  # A copy of the Makefile in a folder of its own stands for the checkout: a guard that failed
  # would delete only that folder and its parent, both inside the test's own folder.
  local checkout=$work/clean/checkout build
  mkdir -p "$checkout/build"
  cp "$source_dir/Makefile" "$checkout/"
  ln -s checkout "$work/clean/link"
  for build in . .. "$checkout/" "$work/clean/link" "$checkout/build/../.."; do
    if make -s -C "$checkout" clean BUILD="$build" >/dev/null 2>"$work/clean.err"; then
      why="make clean BUILD=$build succeeded"; return 1
    fi
    grep -q "refusing" "$work/clean.err" || { why="make clean BUILD=$build says '$(cat "$work/clean.err")'"; return 1; }
    [ -f "$checkout/Makefile" ] || { why="make clean BUILD=$build deleted the checkout"; return 1; }
  done
  make -s -C "$checkout" clean BUILD=build || { why="make clean of the build folder failed"; return 1; }
  [ ! -e "$checkout/build" ] || { why="make clean left the build folder"; return 1; }
}

# --- the README and the licence ----------------------------------------------------------------
readme_gives_one_install_line() {
  local readme=$source_dir/README.md lines package
  lines=$(grep -c 'apt-get install' "$readme")
  [ "$lines" -eq 1 ] || { why="$lines apt-get install lines"; return 1; }
  local line
  line=" $(grep 'apt-get install' "$readme") "
  # Every package that CI installs on a fresh machine is in the line.
  for package in $(sed -n '/^for pair in/,/; do$/p' "$source_dir/.ci/run" | grep -oE '[^ ]+:[^ ;]+' | sed 's/.*://') \
    $(grep -oE 'need\+=\([a-z0-9+.-]+\)' "$source_dir/.ci/run" | sed 's/need+=(//; s/)//'); do
    [[ $line == *" $package "* ]] || { why="the install line lacks $package"; return 1; }
  done
  local named
  named=$(sed -n '/^## Prerequisites/,/^## /p' "$readme" | grep -v 'apt-get install' | grep -o '`ansilove`' | wc -l)
  [ "$named" -eq 1 ] || { why="the prerequisites name ansilove $named times"; return 1; }
}

licence_is_stated_everywhere() {
  cmp -s "$source_dir/COPYING" /usr/share/common-licenses/GPL-2 || { why="COPYING is not the GPL-2 text"; return 1; }
  grep -q '^License: GPL-2+$' "$source_dir/packaging/copyright" || { why="the copyright file names no GPL-2+"; return 1; }
  grep -q 'console-data' "$source_dir/packaging/copyright" || { why="the copyright file lacks the VGA font"; return 1; }
  grep -q 'GPL-2.0-or-later' <("$binary" --version) || { why="--version names no licence"; return 1; }
  sed -n '/^## License/,$p' "$source_dir/README.md" | grep -q 'GPL-2.0-or-later' || { why="no License section"; return 1; }
}

# --- the table ----------------------------------------------------------------------------------
# topic | what a sysop does and must get | the row's check
rows=(
  "readme|the README gives one apt-get install line to copy and names ansilove once|readme_gives_one_install_line"
  "licence|COPYING, the package's copyright file, --version and the README say GPL-2.0-or-later|licence_is_stated_everywhere"
  "html|the html page: search finds a word, selecting the screen gives its 25 rows, as one run each|html_text_is_searched_and_selected"
  "font|--format png and html draw the VGA font by default (--font vga), and Unifont with --font unifont|png_and_html_draw_the_vga_font"
  "completion|completion offers the README's --convert typed.txt, a Board.FRM, and every file where no known one is|completion_offers_the_readmes_files"
  "package|make package gives a package without a lintian error or warning|package_is_lintian_clean"
  "install|make install PREFIX=... installs there|make_install_puts_everything_under_prefix"
  "run|the first make run builds only quorvin-output, says so in one line, and previews|first_make_run_builds_only_the_program"
  "clean|make clean refuses a BUILD that is the checkout or holds it, and removes the build folder|make_clean_keeps_the_checkout"
  "convert|--convert names every character that code page 437 lacks, each with its line and column|convert_names_every_missing_character"
  "watch|--watch of a linked template redraws when the link's target is saved|watch_follows_a_linked_template"
  "watch|--watch of boards/quorvin.frm recovers when boards/ is removed and made again|watch_sees_its_folder_made_again"
  "watch|--watch in 80x25 shows the board's 25 rows, the status in the title, f the findings|watch_shows_the_whole_board_in_80x25"
  "watch|--watch in 60x20 says what it needs, and in 80x22 which rows it hides|watch_says_what_a_small_terminal_needs"
)

passed=0
failed=0
skipped=0
for row in "${rows[@]}"; do
  IFS='|' read -r topic what check <<<"$row"
  why=""
  $check
  case $? in
    0) passed=$((passed + 1)); echo "ok    [$topic] $what" ;;
    "$skip_code") skipped=$((skipped + 1)); echo "skip  [$topic] $what: $why" ;;
    *) failed=$((failed + 1)); echo "FAIL  [$topic] $what: $why" ;;
  esac
done
echo "first use: $passed passed, $failed failed, $skipped skipped"
[ $failed -eq 0 ]
