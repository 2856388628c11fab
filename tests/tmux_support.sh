# Sourced by the real-terminal tests: a private tmux server in a fresh folder, both gone when the
# test ends. Sets $work and defines tmux_private, which runs tmux against that server.
work=$(mktemp -d)
socket="quorvin-$(basename "$0" .sh)-$$"
unset TMUX
printf 'set -g default-shell /bin/sh\nset -g status off\n' > "$work/tmux.conf"
tmux_private() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tmux_private kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
