#!/usr/bin/env bash
# Writes the heavy templates that bench/compare.sh measures into a folder, one file per shape:
#
#   percent-front.frm   every printed line starts with five $percent(@HOUR,@MIN), then dense macros
#   repeated-macro.frm  each line one macro over and over, far more than the five passes replace
#   narrow-names.frm    the name and who-text macros at widths of 1 to 6 (names cut or abbreviated)
#   escape-dense.frm    colour, cursor and clearing sequences, one glyph after each
#   caller-section.frm  a caller section of 46 heavy lines, so the line on line is printed 46 times
#
#   bench/heavy_shapes.sh FOLDER
#
# Every template is 50 lines of 255 characters with CR LF ends, the most a template holds. The
# printed lines differ from each other (the filler starts one macro further on each line), so
# that no line costs less for being a copy of the one before it.
set -euo pipefail

out=${1:?usage: heavy_shapes.sh FOLDER}
mkdir -p "$out"

readonly Width=255
readonly Esc=$'\033'

# The text repeated and cut at 255 characters, started at the k-th of its pieces (pieces are
# separated by "|" in the description and joined without it).
fill() {
  local head=$1 pieces=$2 k=$3 line IFS='|'
  local -a list
  read -ra list <<<"$pieces"
  line=$head
  while [ ${#line} -lt $Width ]; do
    line+=${list[$((k % ${#list[@]}))]}
    k=$((k + 1))
  done
  printf '%s' "${line:0:Width}"
}

padded() { printf "%-${Width}s" "$1"; }

# 50 lines: the header, one caller-section line, the footer and the ONLINE directive; the line
# printer is called with each printed line's number.
layout_header_footer() {
  local line_of=$1 n
  {
    padded '[HEADER_BEGIN]'; printf '\r\n'
    for n in $(seq 1 23); do printf '%s\r\n' "$($line_of "$n")"; done
    padded '[USER]'; printf '\r\n'
    printf '%s\r\n' "$($line_of 24)"
    padded '[HEADER_END]'; printf '\r\n'
    for n in $(seq 25 46); do printf '%s\r\n' "$($line_of "$n")"; done
    printf '%s\r\n' "$(printf 'ONLINE=%s' "$($line_of 47)" | cut -c1-$Width)"
  }
}

# 50 lines: an empty header, 46 caller-section lines and the ONLINE directive.
layout_caller_section() {
  local line_of=$1 n
  {
    padded '[HEADER_BEGIN]'; printf '\r\n'
    padded '[USER]'; printf '\r\n'
    for n in $(seq 1 46); do printf '%s\r\n' "$($line_of "$n")"; done
    padded '[HEADER_END]'; printf '\r\n'
    printf '%s\r\n' "$(printf 'ONLINE=%s' "$($line_of 47)" | cut -c1-$Width)"
  }
}

readonly PercentHead='$percent(@HOUR,@MIN)$percent(@HOUR,@MIN)$percent(@HOUR,@MIN)$percent(@HOUR,@MIN)$percent(@HOUR,@MIN)'
readonly DenseMacros='@MIN|@DAY|@HOUR|@NODE(3)|@MONTH|@TIMES_ON|@SPEED|@NAME(9)'

percent_front_line() { fill "$PercentHead" "$DenseMacros" "$1"; }

# One macro a line, in turn through every argument kind; 255 characters hold 23 to 85 of it.
readonly Repeated=('@HOUR' '@MIN' '@NAME(3)' '@NODE(2)' '@SPEED' '@LOGIN_TIME(:)' '@TIMES_ON' '@DAY' '@NEWU(42,32)' '@WHOTEXT(4)')
repeated_line() { fill "" "${Repeated[$(($1 % ${#Repeated[@]}))]}" 0; }

readonly NarrowNames='@NAME(1)|@FIRST_NAME(2)|@LAST_NAME(1)|@WHOTEXT(3)|@NAME(4)|@FIRST_NAME(1)|@NAME(2)|@LAST_NAME(5)|@WHOTEXT(1)|@NAME(6)|@NAME(3)|@WHOTEXT(2)'
narrow_line() { fill "" "$NarrowNames" "$1"; }

# The pieces of quorvin_bench's escape-dense line: colours, positioning, save and restore, a move,
# clearing to the row's end and a tab, each followed by one glyph.
readonly EscapePieces="${Esc}[1;33mA|${Esc}[0;44;37mB|${Esc}[5;10HC|${Esc}[sD|${Esc}[2CE|${Esc}[uF|${Esc}[KG|${Esc}[5;31;42mH|	I"
escape_line() { fill "" "$EscapePieces" "$1"; }

layout_header_footer percent_front_line >"$out/percent-front.frm"
layout_header_footer repeated_line >"$out/repeated-macro.frm"
layout_header_footer narrow_line >"$out/narrow-names.frm"
layout_header_footer escape_line >"$out/escape-dense.frm"
layout_caller_section percent_front_line >"$out/caller-section.frm"
