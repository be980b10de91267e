#!/usr/bin/env bash
# Ctrl-C and Ctrl-D at a terminal: Ctrl-C cancels the line being typed and the image keeps its
# changes; Ctrl-D at the alter prompt leaves alter mode only, at the command prompt it ends.
# Both ways of reading: through libedit (when built with it) and plainly (output redirected).
# Usage: interrupt_keys.sh Z8DIS_BINARY HAS_LINE_EDITING(1/0). Exit 77 means skipped.
set -euo pipefail

z8dis=$1
line_editing=${2:-0}
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed"
    exit 77
fi

work=$(mktemp -d)
socket="z8dis-interrupt-test-$$"
cleanup() {
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

screen() { tmux -L "$socket" capture-pane -p -S - -t "$1"; }
keys() {
    local pane=$1
    shift
    tmux -L "$socket" send-keys -t "$pane" "$@"
}
# Waits for a text in what the session shows: the pane, or the file its output goes to.
wait_for() {
    local pane=$1 source=$2 text=$3
    for _ in $(seq 1 200); do
        if { [ "$source" = pane ] && screen "$pane" | grep -qF -- "$text"; } ||
           { [ "$source" != pane ] && grep -qF -- "$text" "$source" 2>/dev/null; }; then
            return 0
        fi
        sleep 0.05
    done
    echo "never appeared ($pane): $text"
    echo "---- screen ----"
    screen "$pane"
    [ "$source" = pane ] || { echo "---- output ----"; cat "$source"; }
    exit 1
}

# One session: alter two bytes with one answer, cancel a half-typed answer and a half-typed
# command with Ctrl-C, leave alter mode with Ctrl-D, dump, and end with Ctrl-D.
run_session() {
    local pane=$1 source=$2
    wait_for "$pane" "$source" "Enter Command:"
    keys "$pane" -l "a 100"
    keys "$pane" Enter
    wait_for "$pane" "$source" "0100: 00"
    keys "$pane" -l "12 34"
    keys "$pane" Enter
    wait_for "$pane" "$source" "0102: 00"
    # Keys typed before the next prompt is read would be echoed by the terminal, not the
    # editor: each step waits for the one before it to be taken.
    keys "$pane" -l "56"
    wait_for "$pane" pane "56"
    keys "$pane" C-c
    wait_for "$pane" pane "56^C"
    sleep 0.3
    keys "$pane" C-d
    sleep 0.3
    keys "$pane" -l "f 100 1ff ee"
    wait_for "$pane" pane "f 100 1ff ee"
    keys "$pane" C-c
    wait_for "$pane" pane "ee^C"
    sleep 0.3
    keys "$pane" -l "d 100"
    keys "$pane" Enter
    wait_for "$pane" "$source" "0100  12 34 00"
    keys "$pane" C-d
    wait_for "$pane" pane "exit status 0"
}

check() {
    local what=$1 text=$2
    shift 2
    for expected in "$@"; do
        if ! grep -qF -- "$expected" <<<"$text"; then
            echo "$what: missing: $expected"
            echo "$text"
            exit 1
        fi
    done
    # The cancelled fill never ran, the cancelled answer was never stored.
    if grep -qF -- "0100  12 34 56" <<<"$text" || grep -qF -- "ee ee" <<<"$text"; then
        echo "$what: a cancelled line was carried out"
        echo "$text"
        exit 1
    fi
}

# Plain reading: standard input is the terminal, the output goes to a file.
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 60 -s plain \
    "cd '$work' && bash -c 'TERM=screen \"$z8dis\" > plain.txt; echo \"exit status \$?\"; sleep 600'"
run_session plain "$work/plain.txt"
check "plain" "$(cat "$work/plain.txt")" "0102: 00 " "End Program" "0100  12 34 00 00"
if [ "$(grep -c "0102: 00" "$work/plain.txt")" != 2 ]; then
    echo "plain: Ctrl-C did not prompt again for the same byte"
    cat "$work/plain.txt"
    exit 1
fi

if [ "$line_editing" = 1 ]; then
    tmux -L "$socket" new-session -d -x 100 -y 60 -s edit \
        "cd '$work' && TERM=screen '$z8dis'; echo \"exit status \$?\"; sleep 600"
    run_session edit pane
    out=$(screen edit)
    check "line editing" "$out" "0102: 00 56^C" "End Program" "0100  12 34 00 00"
    if [ "$(grep -c "^0102: 00" <<<"$out")" != 2 ]; then
        echo "line editing: no fresh alter prompt after Ctrl-C"
        echo "$out"
        exit 1
    fi
fi
echo "Ctrl-C and Ctrl-D work at a terminal"
