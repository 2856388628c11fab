#!/bin/sh
# Peak memory of --check, --fix and --diff against the budget of four times the input plus 16 MB,
# under /usr/bin/time -v, on templates of 7 MB: one long line past the board's 1 MiB after a
# width to mend, LF line ends throughout, and a megabyte of bare CRs (a line each).
# Usage: bench/fix_memory.sh [RENDER]   (default: build/quorvin-render)
set -eu
render=$(realpath "${1:-build/quorvin-render}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'EOF'
head = b"[HEADER_BEGIN]\r\n[USER]\r\n@NAME(20 )\r\n[HEADER_END]\r\n[SKIP]\r\n"
open("long-line.frm", "wb").write(head + b"x" * (7 << 20) + b"\r\n")
lf = b"[HEADER_BEGIN]\n[USER]\n@NAME(20 )\n[HEADER_END]\n[SKIP]\n"
open("lf-ends.frm", "wb").write(lf + b"note line\n" * ((7 << 20) // 10))
open("bare-crs.frm", "wb").write(b"\r" * (1 << 20))
EOF
printf '%-14s %-8s %10s %10s %6s\n' template mode input peak-kB budget
for template in long-line.frm lf-ends.frm bare-crs.frm; do
  for mode in --check --diff --fix; do
    cp "$template" t.frm
    /usr/bin/time -v "$render" --check $( [ "$mode" = --check ] || echo "$mode" ) t.frm >/dev/null 2>time.txt || true
    size=$(stat -c %s "$template")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
    budget=$(( (4 * size + (16 << 20)) / 1024 ))
    verdict=$( [ "$peak" -le "$budget" ] && echo within || echo OVER )
    printf '%-14s %-8s %10s %10s %6s\n' "$template" "$mode" "$size" "$peak" "$verdict"
  done
done
