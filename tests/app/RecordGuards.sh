#!/bin/sh
# What --record, --playtest and --fresh refuse, through the real executable: a refused run
# says so in one line with exit code 2 and leaves the save, the script and an old recording
# exactly as they were; a recording cut short is refused and a whole one replays.
# usage: RecordGuards.sh SUPERMARKET WORK_DIR
set -u
game=$1
work=$2
case $game in /*) ;; *) game=$(pwd)/$game ;; esac
fail() { echo "FAILED: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/elsewhere"
work=$(cd "$work" && pwd)
data="$work/data"
printf 'set Probe int 7\n' > "$work/probe.play"
"$game" --headless --data-dir "$data" --playtest "$work/probe.play" > "$work/setup.txt" 2>&1 \
    || { cat "$work/setup.txt"; fail "making a save"; }
cp "$data/save.db" "$work/save.before"

# refused NAME EXPECTED ARGS...: exit 2, one line that holds EXPECTED, and the save untouched.
refused() {
    name=$1
    expected=$2
    shift 2
    (cd "$work" && "$game" "$@") > "$work/$name.out" 2> "$work/$name.err"
    code=$?
    [ "$code" -eq 2 ] || { cat "$work/$name.err"; fail "$name: exit $code, not 2"; }
    [ "$(wc -l < "$work/$name.err")" -eq 1 ] || { cat "$work/$name.err"; fail "$name: not one line"; }
    grep -qF -- "$expected" "$work/$name.err" || { cat "$work/$name.err"; fail "$name: no '$expected'"; }
    cmp -s "$data/save.db" "$work/save.before" || fail "$name: the save changed"
    ls "$data" | grep -q before-fresh && fail "$name: the save was moved aside"
    return 0
}

# The save and anything else in the data folder, under any spelling.
refused onto-save "lies in the data folder" --headless --data-dir "$data" --fresh --playtest probe.play --record "$data/save.db"
refused onto-log "lies in the data folder" --headless --data-dir data --playtest probe.play --record data/../data/supermarket.log
refused into-subfolder "lies in the data folder" --headless --data-dir "$data" --playtest probe.play --record "$data/new/r.play"
ln "$data/save.db" "$work/elsewhere/hardlinked.db"
refused hard-link "is the data folder's save.db under another name" --headless --data-dir "$data" --playtest probe.play --record elsewhere/hardlinked.db
rm "$work/elsewhere/hardlinked.db"

# The script being played, named another way.
cp "$work/probe.play" "$work/probe.copy"
refused dot-slash "would overwrite the --playtest script" --headless --data-dir "$data" --playtest probe.play --record ./probe.play
refused absolute "would overwrite the --playtest script" --headless --data-dir "$data" --playtest probe.play --record "$work/elsewhere/../probe.play"
ln -s ../probe.play "$work/elsewhere/link.play"
refused symlink "would overwrite the --playtest script" --headless --data-dir "$data" --playtest elsewhere/link.play --record probe.play
cmp -s "$work/probe.play" "$work/probe.copy" || fail "the played script was overwritten"

# Refused at the start, before --fresh moves the save aside, and an old recording kept as it was.
printf 'an older recording\n' > "$work/old.play"
refused unwritable-recording "cannot record to" --headless --data-dir "$data" --fresh --playtest probe.play --record "$work/no-such-folder/r.play"
refused missing-script "cannot read" --headless --data-dir "$data" --fresh --playtest missing.play --record old.play
grep -qx 'an older recording' "$work/old.play" || fail "a refused run changed the old recording"
refused recording-is-folder "it is a folder" --headless --data-dir "$data" --fresh --playtest probe.play --record elsewhere
[ -e "$work/no-such-folder" ] && fail "a refused run made a folder for its recording"

# A whole recording replays; cut short anywhere (here inside its last 'frames' number) it is refused.
printf 'load 3\nwait 0.5\nset Probe int 8\nwait 0.5\n' > "$work/session.play"
"$game" --headless --data-dir "$work/recorded" --fresh --playtest "$work/session.play" --record "$work/whole.play" \
    > "$work/record.txt" 2>&1 || { cat "$work/record.txt"; fail "recording a session"; }
tail -n 1 "$work/whole.play" | grep -qx '# The recording ends here, complete.' || fail "the recording has no closing line"
"$game" --headless --data-dir "$work/replayed" --fresh --playtest "$work/whole.play" > "$work/replay.txt" 2>&1 \
    || { cat "$work/replay.txt"; fail "replaying the whole recording"; }
sed '$d' "$work/whole.play" | grep -n '^frames ' | tail -n 1 | cut -d: -f1 > "$work/last-frames"
[ -s "$work/last-frames" ] || fail "the recording has no frames line"
head -n "$(cat "$work/last-frames")" "$work/whole.play" | head -c -2 > "$work/cut.play"
refused cut-recording "is a recording that was cut short" --headless --data-dir "$data" --fresh --playtest cut.play
echo "every refusal was one line with exit code 2 and left everything as it was"
