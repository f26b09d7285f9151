#!/bin/sh
# Records a scripted session of the whole game (walks, looks, aims, presses, taps, types, waits
# and restarts) with --record, replays the recording alone on a fresh save, and compares what
# both runs saved. Object reference ids in shelf records differ from run to run of any script,
# so they are masked.
# usage: RecordAndReplay.sh SUPERMARKET SESSION.play WORK_DIR
set -u
game=$1
session=$2
work=$3
fail() { echo "FAILED: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
recording="$work/recording.play"
"$game" --headless --data-dir "$work/played" --fresh --playtest "$session" --record "$recording" > "$work/played.txt" 2>&1 \
    || { cat "$work/played.txt"; fail "the scripted session"; }
for kind in "input touch" "input text" "input key" "frames" "load 3" "restart"; do
    grep -q "^$kind" "$recording" || fail "the recording has no '$kind' line"
done
"$game" --headless --data-dir "$work/replayed" --fresh --playtest "$recording" > "$work/replayed.txt" 2>&1 \
    || { cat "$work/replayed.txt"; fail "the replay of the recording"; }
dump() { "$game" --data-dir "$1" --dump-save | sed -E 's/"ref":[0-9]+/"ref":#/g'; }
dump "$work/played" > "$work/played.dump" || fail "dumping the played save"
dump "$work/replayed" > "$work/replayed.dump" || fail "dumping the replayed save"
[ -s "$work/played.dump" ] || fail "the session saved nothing"
diff "$work/played.dump" "$work/replayed.dump" || fail "the replay saved something else"
echo "recorded $(wc -l < "$recording") lines; the replay saved the same"
