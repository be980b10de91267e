#!/usr/bin/env bash
# A person at a terminal: type a monitor command, recall it with the up arrow, edit it, run it.
# Usage: line_editing.sh Z8DIS_BINARY HAS_LINE_EDITING(1/0). Exit 77 means skipped.
set -euo pipefail

z8dis=$1
line_editing=${2:-0}
if [ "$line_editing" != 1 ]; then
    echo "z8dis was built without libedit: nothing to test"
    exit 77
fi
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed"
    exit 77
fi

work=$(mktemp -d)
socket="z8dis-terminal-test-$$"
cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The whole session is read back from the pane and its scrollback.
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 60 -s tour \
    "cd '$work' && TERM=screen '$z8dis'; echo \"exit status \$?\"; sleep 600"

screen() { tmux -L "$socket" capture-pane -p -S - -t tour; }
keys() { tmux -L "$socket" send-keys -t tour "$@"; }
# Waits for a text to appear on the screen (the program is ready, not fast). The
# captured screen has no trailing blanks, so a prompt is matched without its own.
wait_for() {
    for _ in $(seq 1 200); do
        if screen | grep -qF -- "$1"; then return 0; fi
        sleep 0.05
    done
    echo "never appeared on the screen: $1"
    echo "---- screen ----"
    screen
    exit 1
}

wait_for "Enter Command:"
keys -l "a 1000"
keys Enter
wait_for "1000: 00"
keys -l "5a"
keys Enter
wait_for "1001: 00"
keys -l "."
keys Enter
wait_for "1001: 00 ."

# Recall "a 1000" (the alter answers are not command history), change it to "d 1000".
keys Up
wait_for "Enter Command:a 1000"
keys C-a Delete
keys -l "d"
keys Enter
wait_for "1000  5a 00"

# Recall again: the newest command comes first; edit in the middle of the line.
keys Up
keys Left Left Left BSpace
keys -l "2"
keys Enter
wait_for "2000  00 00"

keys -l "x"
keys Enter
wait_for "exit status 0"

out=$(screen)
for expected in "Enter Command:a 1000" "Enter Command:d 1000" "Enter Command:d 2000" \
                "Enter Command:x" "End Program"; do
    if ! grep -qxF -- "$expected" <<<"$out"; then
        echo "missing line: $expected"
        echo "$out"
        exit 1
    fi
done
# No editing codes or doubled prompts reach the screen.
if [ "$(grep -c "^Enter Command:" <<<"$out")" != 4 ]; then
    echo "expected four command prompts"
    echo "$out"
    exit 1
fi
echo "line editing works"
