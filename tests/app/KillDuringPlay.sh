#!/bin/sh
# A game killed (SIGKILL) at any moment of real play, again and again: every save it leaves is
# sound (it dumps, and the game opens it without a word of damage or of a log set aside) and
# holds whole frames only. Moving furniture writes the count of added units and each unit's
# place in one frame (flushing in between), so those keys are there together or not at all.
# usage: KillDuringPlay.sh SUPERMARKET SCRIPT DATA_DIR
set -u
game=$1
script=$2
data=$3
rm -rf "$data"
mkdir -p "$data"
# The script, then a long wait: the game is still there when the kill comes.
play="$data/play.play"
{ cat "$script"; printf '\nwait 86400\n'; } > "$play"
fail() {
    echo "kill $kill after $delay ms: $1"
    [ -f "$data/dump.txt" ] && cat "$data/dump.txt" | grep -v LastDataDownloaded
    exit 1
}
# A fixed sequence of moments, the same on every run.
seed=20
kill=1
placed=0
while [ $kill -le 40 ]; do
    seed=$(((seed * 1103515245 + 12345) % 2147483648))
    delay=$((seed / 65536 % 250))
    dir="$data/run"
    rm -rf "$dir"
    mkdir -p "$dir"
    "$game" --headless --date 2026-12-24 --data-dir "$dir" --playtest "$play" > "$data/play.txt" 2>&1 &
    pid=$!
    sleep "$(printf '0.%03d' "$delay")"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    [ $? -eq 137 ] || fail "the game ended before the kill: $(tail -3 "$data/play.txt")"
    rm -f "$data/dump.txt"
    "$game" --data-dir "$dir" --dump-save > "$data/dump.txt" 2> "$data/err.txt"
    code=$?
    [ $code -eq 0 ] || [ $code -eq 3 ] || fail "the save does not dump (exit $code): $(cat "$data/err.txt")"
    awk -F '\t' '{ has[$1] = 1; value[$1] = $3 }
        END {
            moved = ("Shelf1IsInstantiatedShelfPlaced" in has)
            if (moved != ("shelfCount" in has) || moved != ("Shelf1_rotation_w" in has)) exit 1
            added = ("Shelf(Clone)7IsInstantiatedShelfPlaced" in has)
            if (added != (value["shelfCount"] == "1") || added != ("Shelf(Clone)7_rotation_w" in has)) exit 1
        }' "$data/dump.txt" || fail "the save holds part of a frame"
    grep -q "^Shelf1IsInstantiatedShelfPlaced	" "$data/dump.txt" && placed=$((placed + 1))
    "$game" --headless --data-dir "$dir" --seconds 0 > "$data/open.txt" 2>&1 || fail "the game cannot open it: $(cat "$data/open.txt")"
    if grep -q -e damaged -e "does not belong" "$dir/supermarket.log" || ls "$dir" | grep -q -e corrupt -e foreign; then
        fail "the save was not sound: $(grep -e damaged -e 'does not belong' "$dir/supermarket.log")"
    fi
    kill=$((kill + 1))
done
echo "40 kills, $placed of them after furniture was set down: every save sound and made of whole frames"
