#!/bin/sh
# What the game writes to analytics.jsonl in its data folder: nothing at all when the SDK's
# start-up check fails, the log-in event when it passes, and no stall at start when the file is a
# FIFO (refused with one line, the game plays on).
# usage: AnalyticsFile.sh SUPERMARKET WORK_DIR
set -u
game=$1
work=$2
fail() { echo "FAILED: $*"; exit 1; }
run() { # run DATA_DIR [VAR=VALUE]: ten seconds headless, through the menu's loading screen
    data=$1
    shift
    env "$@" timeout 120 "$game" --headless --data-dir "$data" --seconds 10 > "$data.out" 2>&1 \
        || { cat "$data.out"; fail "the run in $data"; }
}
rm -rf "$work"
mkdir -p "$work/missing" "$work/available" "$work/fifo"

run "$work/missing" SUPERMARKET_ANALYTICS_DEPENDENCIES=UnavailableMissing
grep -q "Could not resolve all analytics dependencies: UnavailableMissing" "$work/missing/supermarket.log" \
    || fail "no line about the failed check"
[ ! -s "$work/missing/analytics.jsonl" ] || { cat "$work/missing/analytics.jsonl"; fail "events recorded after a failed check"; }

run "$work/available"
grep -q '^{"event":"login"' "$work/available/analytics.jsonl" || fail "no log-in event after a good check"

mkfifo "$work/fifo/analytics.jsonl"
run "$work/fifo"
[ "$(grep -c "analytics.jsonl is not a regular file; events are not recorded" "$work/fifo/supermarket.log")" -eq 1 ] \
    || fail "no single line refusing the FIFO"
[ -p "$work/fifo/analytics.jsonl" ] || fail "the FIFO was replaced"
echo "analytics file as expected"
