# Sourced by the regenerate.sh scripts: $root, $render (the first argument, default
# build/quorvin-render), and render_forms, which writes a template's forms at the tests' clock.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
render="${1:-$root/build/quorvin-render}"
test_clock=$(<"$root/tests/test_clock.txt")

# render_forms TEMPLATE STEM WHAT FORMAT:EXTENSION...: writes STEM.EXTENSION in each FORMAT; stops
# the script when quorvin-render fails, naming WHAT.
render_forms() {
  local template="$1" stem="$2" what="$3" pair status
  shift 3
  for pair in "$@"; do
    status=0
    "$render" --at "$test_clock" --format "${pair%%:*}" --output "$stem.${pair##*:}" "$template" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "regenerate.sh: $what ended with exit code $status in the ${pair%%:*} form" >&2
      exit 1
    fi
    echo "wrote $stem.${pair##*:}"
  done
}
