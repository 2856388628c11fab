#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# .ci/check-layers against a copy of the sources with one fault planted a row: each row must fail
# with its line, and the copy as it is must pass.
# Usage: layer_rules_test.sh <source folder>
set -u

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/studio"
  local folder
  for folder in text terminal macros template run process picture conversion callers_file check art_import watch lsp driver; do
    cp -r "$source_dir/$folder" "$work/tree/"
  done
  cp "$source_dir/CMakeLists.txt" "$work/tree/"
  cp "$source_dir"/studio/*.cpp "$source_dir"/studio/*.cmake "$work/tree/studio/"
}

# row <name> <expected line, or empty for a pass> <command planting the fault in the copy>
row() {
  local name=$1 expected=$2 plant=$3 out status
  fresh_copy
  (cd "$work/tree" && eval "$plant")
  out=$(python3 "$source_dir/.ci/check-layers" "$work/tree" 2>&1)
  status=$?
  if [ -z "$expected" ] && [ $status -eq 0 ]; then
    passed=$((passed + 1)); echo "ok: $name"
  elif [ -n "$expected" ] && [ $status -eq 1 ] && grep -qF -- "$expected" <<<"$out"; then
    passed=$((passed + 1)); echo "ok: $name"
  else
    failed=$((failed + 1)); printf 'FAILED: %s (exit %s)\n%s\n' "$name" "$status" "$out"
  fi
}

row "the sources as they are" "" ":"
row "an include beside the table" "callers_file/callers_file.cpp includes check/, which callers_file/ may not use" \
  "echo '#include \"check/template_check.h\"' >> callers_file/callers_file.cpp"
row "an include up the table" "check/check_catalogue.cpp includes lsp/, which check/ may not use" \
  "echo '#include \"lsp/editor_document.h\"' >> check/check_catalogue.cpp"
row "folders that include each other" "cycle: check -> lsp -> check" \
  "echo '#include \"lsp/editor_document.h\"' >> check/check_catalogue.cpp"
row "the drawing includes its libpng part" \
  "picture/screen_picture.cpp includes picture/screen_png.h of quorvin_picture_png, not linked by quorvin_picture" \
  "echo '#include \"picture/screen_png.h\"' >> picture/screen_picture.cpp"
row "the studio includes the watch loop" \
  "studio/studio_core.cpp includes watch/watch_command.h of quorvin_watch, not linked by any library of studio/" \
  "echo '#include \"watch/watch_command.h\"' >> studio/studio_core.cpp"
row "a library links one beside the table" "link: quorvin_art_import (art_import/) links quorvin_lsp (lsp/)" \
  "sed -i 's/quorvin_tool(quorvin_art_import art_import USES quorvin_check/& quorvin_lsp/' CMakeLists.txt"
row "a link added by target_link_libraries" "link: quorvin_conversion (conversion/) links quorvin_check (check/)" \
  "echo 'target_link_libraries(quorvin_conversion PUBLIC quorvin_check)' >> CMakeLists.txt"
row "the studio links the libpng part" "link: the studio links quorvin_picture_png" \
  "sed -i 's/set(QUORVIN_STUDIO_CORE_TARGETS/& quorvin_picture_png/' studio/studio_target.cmake"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
