#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# .ci/check-function-length on small source folders, a row each: what it counts as a function and
# its lines, what it leaves out, and its verdict.
# Usage: function_length_test.sh <source folder>
set -u

check=$1/.ci/check-function-length
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# body <lines>: that many statement lines.
body() {
  local i
  for ((i = 0; i < $1; i++)); do echo "    ++count;"; done
}

# row <name> <expected exit> <expected text, or empty> <file under the folder> <its content>
row() {
  local name=$1 status=$2 expected=$3 file=$4 content=$5 out actual
  rm -rf "$work/tree"
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '%s\n' "$content" >"$work/tree/$file"
  out=$(python3 "$check" "$work/tree" 2>&1)
  actual=$?
  if [ $actual -eq "$status" ] && { [ -z "$expected" ] || grep -qF -- "$expected" <<<"$out"; }; then
    passed=$((passed + 1)); echo "ok: $name"
  else
    failed=$((failed + 1)); printf 'FAILED: %s (exit %s)\n%s\n' "$name" "$actual" "$out"
  fi
}

row "60 lines from the name to the brace pass" 0 "1 product functions, 0 over" text/a.cpp \
  "int Sixty(int count) {
$(body 58)
}"
row "61 lines fail, named with their place" 1 "text/a.cpp:2: SixtyOne, 61 lines" text/a.cpp \
  "// one line above
int SixtyOne(int count) {
$(body 59)
}"
row "the signature's lines count" 1 "Wrapped, 61 lines" text/a.cpp \
  "int Wrapped(int count,
            int other) {
$(body 58)
}"
row "a method in its class, braces in strings, characters and comments left out" 1 "Fill, 61 lines" run/b.h \
  "struct Box {
public:
    int Fill(int count) {
        const char* text = \"{{{\";  // }}}
        const char brace = '}';
        /* { */
$(body 56)
    }
};"
row "a constructor's braced initialisers belong to it" 1 "Grid, 61 lines" run/c.cpp \
  "Grid::Grid(int count)
    : cells{0, 0},
      size{count} {
$(body 57)
}"
row "a long table is no function" 0 "0 product functions" macros/d.h \
  "constexpr int Table[] = {
$(for ((i = 0; i < 70; i++)); do echo "    $i,"; done)
};"
row "tests are not the product's" 0 "0 product functions" tests/e.cpp \
  "void Long() {
$(body 70)
}"
row "a lambda's lines are its function's" 1 "Outer, 62 lines" check/f.cpp \
  "void Outer() {
    const auto inner = [](int count) {
$(body 58)
    };
}"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
