#!/usr/bin/env bash
# Edits that run at the same time: each takes the file's lock before it reads
# and keeps it until its save is in place, so no update is lost, also when a
# file is created by several at once; an edit that cannot get the lock in
# time gives up (exit 3), and readers never wait.
source "$(dirname "$0")/lib.sh"
write_fixtures

PROCESSES=8
ROUNDS=50

# hammer FILE: PROCESSES writers, each setting its own ROUNDS keys; every
# key must then hold its value.
hammer() {
    local file=$1 p
    for ((p = 0; p < PROCESSES; p++)); do
        (
            for ((r = 0; r < ROUNDS; r++)); do
                "$VEVORE" --wait 60 set "$file" S "p${p}r$r" "$r" || echo "set p${p}r$r exit $?"
            done
        ) >"$WORK/writer$p.log" 2>&1 &
    done
    wait
    cat "$WORK"/writer*.log
    local listed expected
    listed=$("$VEVORE" list "$file" S | sort)
    expected=$(for ((p = 0; p < PROCESSES; p++)); do
        for ((r = 0; r < ROUNDS; r++)); do echo "p${p}r$r=$r"; done
    done | sort)
    [[ $listed == "$expected" ]] ||
        fail "$file: $(comm -13 <(echo "$listed") <(echo "$expected") | wc -l) update(s) lost"
}

for file in created.ini created.xml; do hammer "$file"; done
cp app.xml existing.xml && hammer existing.xml
expect "existing keys survive" 0 $'800\n' "" -- get existing.xml Main Width
# Through a symbolic link the lock is the target's, which the save replaces.
ln -s created.ini link.ini && hammer link.ini
[[ -L link.ini ]] || fail "the link was replaced"
# A link to a file not made yet: the target is created, locked and written.
mkdir later && ln -s later/made.ini dangling.ini && hammer dangling.ini
[[ -L dangling.ini && -f later/made.ini ]] || fail "the dangling link's target was not written"

# A held lock: the edit waits as long as --wait says, then gives up and
# leaves the file as it was; readers do not wait.
cp app.ini held.ini && cp held.ini held.ini.before
exec 9<held.ini
flock -x 9
expect "locked, set" 3 "" "vevore: held.ini: locked by another process" -- --wait 0.2 set held.ini Main Width 1
expect "locked, del" 3 "" "vevore: held.ini: locked by another process" -- del held.ini Main Width --wait 0
expect "locked, convert onto it" 3 "" "vevore: held.ini: locked by another process" -- --wait 0 convert app.ini held.ini
expect "get does not wait" 0 $'800\n' "" -- --wait 0 get held.ini Main Width
unchanged "locked file" held.ini held.ini.before
# The lock is let go within the wait: the edit goes through. (The tool must
# not inherit the descriptor, or it would hold the lock itself.)
"$VEVORE" --wait 30 set held.ini Main Width 2 9<&- &
waiting=$!
sleep 0.3
exec 9<&-
wait $waiting || fail "set after the lock is let go: exit $?"
expect "the wait was for the new value" 0 $'2\n' "" -- get held.ini Main Width
expect "bad --wait" 2 "" "*" -- --wait -1 set held.ini Main Width 3

# A refused edit of a new file leaves no empty file behind.
expect "refused new file" 2 "" "*" -- set refused.ini Main "" v
[[ ! -e refused.ini ]] || fail "a refused set left refused.ini"

finish
