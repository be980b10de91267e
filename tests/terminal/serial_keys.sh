#!/usr/bin/env bash
# A program running in the simulator at a terminal: the keys typed are its serial input (Enter
# as CR), what it sends appears, and Ctrl-C stops the run, at the prompt (g) and with --run.
# Usage: serial_keys.sh Z8DIS_BINARY ECHO_HEX. Exit 77 means skipped.
set -euo pipefail

z8dis=$1
echo_hex=$2
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed"
    exit 77
fi

work=$(mktemp -d)
socket="z8dis-serial-test-$$"
cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$echo_hex" "$work/echo.hex"

screen() { tmux -L "$socket" capture-pane -p -S - -t "$1"; }
keys() {
    local pane=$1
    shift
    tmux -L "$socket" send-keys -t "$pane" "$@"
}
# Waits up to 30 s: a loaded machine (parallel builds, sanitizers) can be slow to draw.
wait_for() {
    local pane=$1 text=$2
    for _ in $(seq 1 600); do
        if screen "$pane" | grep -qF -- "$text"; then return 0; fi
        sleep 0.05
    done
    echo "never appeared ($pane): $text"
    echo "---- screen ----"
    screen "$pane"
    exit 1
}

# Waits for a text among the last lines shown.
wait_for_recent() {
    local pane=$1 text=$2
    for _ in $(seq 1 600); do
        if screen "$pane" | grep -v '^$' | tail -5 | grep -qF -- "$text"; then return 0; fi
        sleep 0.05
    done
    echo "not among the last lines ($pane): $text"
    screen "$pane" | grep -v '^$' | tail -20
    exit 1
}

# At the prompt: run the echo, type to it, stop it, look at the state, leave.
tmux -L "$socket" new-session -d -s prompt -x 120 -y 50 -c "$work" \
    "$z8dis echo.hex; echo \"exit status \$?\"; sleep 30"
wait_for prompt "Enter Command:"
keys prompt -l "g c"
keys prompt Enter
wait_for prompt "Z8 echo at 9600 baud"
keys prompt -l "hello"
wait_for prompt "hello"
keys prompt Enter
keys prompt -l "again"
wait_for prompt "again"
keys prompt C-c
wait_for prompt "Stopped by Ctrl-C"
wait_for prompt "PC=0031"
# Enter reached the program as CR, which it answers with CR LF: "again" stands on a line of its own.
if ! screen prompt | grep -qx "again"; then
    echo "the program's CR LF after Enter is missing"
    screen prompt
    exit 1
fi
# The terminal is itself again: the command is echoed and read as a line.
keys prompt -l "r"
keys prompt Enter
wait_for prompt "r0=6e"
# A long trace stops at Ctrl-C too.
keys prompt -l "t fffffff"
keys prompt Enter
wait_for prompt "0031  8b fe     jr     always,\$0031"
keys prompt C-c
wait_for_recent prompt "Stopped by Ctrl-C"
keys prompt -l "x"
keys prompt Enter
wait_for prompt "exit status 0"

# --run at a terminal: the same, and Ctrl-C ends it with status 130 after the state.
tmux -L "$socket" new-session -d -s batch -x 120 -y 50 -c "$work" \
    "$z8dis --run echo.hex; echo \"exit status \$?\"; sleep 30"
wait_for batch "Z8 echo at 9600 baud"
keys batch -l "abc"
wait_for batch "abc"
keys batch C-c
wait_for batch "Stopped by Ctrl-C"
wait_for batch "r0=63"
wait_for batch "exit status 130"
echo "serial keys: ok"
