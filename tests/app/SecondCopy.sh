#!/bin/sh
# Two copies of the game on one data folder: the second is refused with one line and exit code 2
# before it touches anything (not even with --fresh), and the first copy's save stays sound. Also
# for copies started at the same moment: exactly one of each pair plays.
# usage: SecondCopy.sh SUPERMARKET DATA_DIR
set -u
game=$1
data=$2
rm -rf "$data"
mkdir -p "$data/save"
script="$data/long.play"
printf 'set Probe int 7\nload 3\nwait 86400\n' > "$script"
fail() {
    echo "$1"
    exit 1
}
# Waits (up to 10 s) until one of the two processes has ended.
wait_for_one() {
    n=0
    while kill -0 "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null && [ $n -lt 100 ]; do
        sleep 0.1
        n=$((n + 1))
    done
}

"$game" --headless --data-dir "$data/save" --playtest "$script" > "$data/first.txt" 2>&1 &
first=$!
n=0
until [ "$(cat "$data/save/supermarket.lock" 2>/dev/null)" = "$first" ] || [ $n -ge 100 ]; do
    sleep 0.1
    n=$((n + 1))
done
"$game" --headless --fresh --data-dir "$data/save" --seconds 1 > "$data/second.txt" 2>&1
code=$?
kill -TERM "$first"
wait "$first"
[ "$code" -eq 2 ] || fail "the second copy was not refused (exit $code): $(cat "$data/second.txt")"
[ "$(wc -l < "$data/second.txt")" -eq 1 ] || fail "expected one line, got: $(cat "$data/second.txt")"
grep -q "^supermarket: The data folder '.*' is in use by another running copy of the game (process $first)\.$" \
    "$data/second.txt" || fail "unexpected refusal: $(cat "$data/second.txt")"
ls "$data/save" | grep -q -e before-fresh -e previous -e corrupt -e foreign &&
    fail "the second copy moved files of the first: $(ls "$data/save")"
grep -q "Content from" "$data/save/supermarket.log" || fail "the first copy's log was replaced"
"$game" --data-dir "$data/save" --dump-save > "$data/dump.txt" 2>&1 || fail "the save is not sound: $(cat "$data/dump.txt")"
grep -q "^Probe	int	7$" "$data/dump.txt" || fail "the first copy's save lost its value"

round=1
while [ $round -le 5 ]; do
    rm -rf "$data/race"
    mkdir -p "$data/race"
    "$game" --headless --data-dir "$data/race" --playtest "$script" > "$data/a.txt" 2>&1 &
    a=$!
    "$game" --headless --data-dir "$data/race" --playtest "$script" > "$data/b.txt" 2>&1 &
    b=$!
    wait_for_one "$a" "$b"
    kill -TERM "$a" "$b" 2>/dev/null
    wait "$a"
    ca=$?
    wait "$b"
    cb=$?
    # The refused copy ends with 2; the one that played stops on the signal with 1.
    [ $((ca + cb)) -eq 3 ] && [ $((ca * cb)) -eq 2 ] ||
        fail "round $round: exit codes $ca and $cb: $(cat "$data/a.txt" "$data/b.txt" | grep supermarket:)"
    "$game" --data-dir "$data/race" --dump-save | grep -q "^Probe	int	7$" || fail "round $round: the save lost its value"
    round=$((round + 1))
done
echo "one copy a data folder"
