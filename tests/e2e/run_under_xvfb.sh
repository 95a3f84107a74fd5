#!/usr/bin/env bash
# Runs one command on a private virtual X server with a window manager, then
# stops everything it started. Used by the real-window tests, so they run the
# same way on a desktop, over ssh and in CI (root, no display, no sound card).
#
#   run_under_xvfb.sh COMMAND [ARGS...]
#
# The exit status is the command's. Each call gets its own server: the server
# picks a free display number itself (-displayfd), so parallel test runs never
# race for one (TESSORA_XVFB_SCREEN sets its size, 1024x768x24 by default).
# The window manager (openbox) provides activation, full screen
# and minimum sizes, which a bare X server does not. The server repeats no
# held key (-r): a key's press and release sent a moment apart on a busy
# machine arrive as one press, as they were typed.
# The command runs in a work folder of its own, which is also its TMPDIR:
# temporary files and the first folder of file dialogs (the programs' own
# working or temporary folder) hold only what the test put there, never
# the machine's shared temporary folder with other people's files.
set -u

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run_under_xvfb: '$tool' is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

workdir=$(mktemp -d "${TMPDIR:-/tmp}/tessora-xvfb.XXXXXX")
xvfb_pid=""
wm_pid=""
cmd_pid=""

cleanup() {
  # Only what this script started, by process id.
  [ -n "$cmd_pid" ] && kill "$cmd_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
  local deadline=$((SECONDS + $2))
  while ! eval "$1" >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ]; then
      return 1
    fi
    sleep 0.05
  done
}

Xvfb -displayfd 3 -screen 0 "${TESSORA_XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset -r 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!
if ! wait_for "[ -s '$workdir/display' ] && grep -q '^[0-9]' '$workdir/display'" 30; then
  echo "run_under_xvfb: the X server did not start" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$workdir/display" | tr -d '[:space:]')"

# A clean, private environment for the programs under test.
export GDK_BACKEND=x11
export SDL_AUDIODRIVER=dummy
export NO_AT_BRIDGE=1
export GTK_A11Y=none
export XDG_CONFIG_HOME="$workdir/config"
export XDG_CACHE_HOME="$workdir/cache"
export XDG_DATA_HOME="$workdir/data"
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
# No recent files: a file dialog opens on a folder, where a path given to its
# location field is opened (in the list of recent files it is not).
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-recent-files-enabled=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
chmod 700 "$XDG_RUNTIME_DIR"
export TESSORA_E2E_WORKDIR="$workdir"
export TMPDIR="$workdir"
cd "$workdir" || exit 1

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
if ! wait_for "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" 30; then
  echo "run_under_xvfb: the window manager did not start" >&2
  cat "$workdir/openbox.log" >&2
  exit 1
fi

# A private session bus when one can be had, so that single-instance
# registration works and nothing reaches the user's own session.
if command -v dbus-run-session >/dev/null 2>&1; then
  dbus-run-session -- "$@" &
else
  DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/no-bus" "$@" &
fi
cmd_pid=$!
wait "$cmd_pid"
status=$?
cmd_pid=""
exit "$status"
