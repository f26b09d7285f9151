#!/bin/sh
# A polite kill during a long playtest stops the game, which saves what it had: the
# script fails with "the game quit" (exit 1), not a death by the signal (143).
# usage: StopOnSignal.sh SUPERMARKET DATA_DIR
set -u
game=$1
data=$2
rm -rf "$data"
mkdir -p "$data"
script="$data/long.play"
printf 'set Probe int 7\nload 3\nwait 86400\n' > "$script"
"$game" --headless --data-dir "$data" --playtest "$script" > "$data/out.txt" 2>&1 &
pid=$!
# Give it time to start; the store's frames then run far longer than this test waits.
sleep 2
kill -TERM "$pid"
wait "$pid"
code=$?
if [ "$code" -ne 1 ] || ! grep -q "the game quit" "$data/out.txt"; then
    echo "expected the playtest to stop with exit 1 and 'the game quit', got $code:"
    cat "$data/out.txt"
    exit 1
fi
if ! "$game" --data-dir "$data" --dump-save | grep -q "^Probe	int	7$"; then
    echo "the value set before the stop was not saved"
    exit 1
fi
echo "stopped and saved"
