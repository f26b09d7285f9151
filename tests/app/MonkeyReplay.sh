#!/bin/sh
# The random player on a save that makes the store log an error (a cash of -5 it has to correct):
# it stops there with a report naming the seed, the frame and what broke, the same seed plays the
# same moves again, and its script played on a copy of the save it started from breaks at the
# same frame the same way. A short run on a fresh save breaks nothing and leaves no script.
# usage: MonkeyReplay.sh SUPERMARKET WORK_DIR
set -u
game=$1
work=$2
fail() { echo "FAILED: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cd "$work" || fail "no work folder"
printf 'set Cash float -5\n' > bad.play
"$game" --headless --fresh --data-dir start --playtest bad.play > setup.txt 2>&1 || { cat setup.txt; fail "making the save"; }
cp -r start again
cp -r start replay

"$game" --headless --data-dir start --date 2026-12-24T10:00 --seed 3 --monkey 600 --record first.play > first.txt 2>&1
code=$?
[ $code -eq 1 ] || { cat first.txt; fail "the random player ended with $code, not 1 (a break)"; }
report=$(grep '^monkey: seed 3, frame' first.txt) || { cat first.txt; fail "no report line"; }
case "$report" in
  *'an error was logged: "Saved value "Cash" = -5'*) ;;
  *) fail "the report names another break: $report" ;;
esac
grep -q '^monkey: the last moves:' first.txt || fail "the report lists no moves"
grep -q '^invariants$' first.play || fail "the script does not turn the checks on"

"$game" --headless --data-dir again --date 2026-12-24T10:00 --seed 3 --monkey 600 --record second.play > second.txt 2>&1
cmp -s first.play second.play || fail "the same seed played other moves"

frame=$(echo "$report" | sed -E 's/^monkey: seed 3, frame ([0-9]+) .*/\1/')
what=$(echo "$report" | sed -E 's/^[^)]*\): //')
"$game" --headless --data-dir replay --playtest first.play > replay.txt 2>&1
code=$?
[ $code -eq 1 ] || { tail -5 replay.txt; fail "the replay ended with $code, not 1"; }
grep -qF ": frame $frame: $what" replay.txt || { grep '^line' replay.txt; fail "the replay broke elsewhere than frame $frame: $what"; }

"$game" --headless --fresh --data-dir fresh --date 2026-12-24T10:00 --seed 4 --monkey 20 > fresh.txt 2>&1 || { cat fresh.txt; fail "a short run on a fresh save broke"; }
grep -q '^monkey: seed 4: .*every invariant held' fresh.txt || { cat fresh.txt; fail "no summary of the short run"; }
[ ! -e monkey-4.play ] || fail "a run that broke nothing left its script behind"
echo "the break at frame $frame played again the same: $what"
