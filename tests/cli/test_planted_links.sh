#!/usr/bin/env bash
# A symbolic link that another user planted in a shared sticky folder (as
# anyone may in /tmp) is not followed by an edit, as the kernel's
# protected_symlinks rule would not follow it: the edit fails (exit 3)
# without writing the file the link names, or creating it. The user's own
# link there still works. Runs the tool as an unprivileged user; needs root.
source "$(dirname "$0")/lib.sh"
if [[ $(id -u) != 0 ]]; then
    echo "skipped: needs root to plant another user's link"
    exit 0
fi
SAVER=1000 OTHER=1001
chmod 755 "$WORK"
mkdir bin shared home
cp "$VEVORE" bin/vevore
VEVORE=$WORK/bin/vevore
chmod 1777 shared
chown "$SAVER" home
printf '[Main]\nWidth=800\n' >home/app.ini
chown "$SAVER" home/app.ini
cp home/app.ini app.ini.before

# as_saver ARGS...: run runs the tool as the saver.
as_saver() {
    setpriv --reuid "$SAVER" --regid "$SAVER" --clear-groups "$VEVORE" "$@" \
        >"$WORK/.out" 2>"$WORK/.err"
    RC=$?
    ERR=$(cat "$WORK/.err")
}

refusal="leads through a symbolic link of another user in a shared sticky folder; not following it"
ln -s ../home/app.ini shared/planted.ini && chown -h "$OTHER" shared/planted.ini
ln -s ../home/new.ini shared/dangling.ini && chown -h "$OTHER" shared/dangling.ini
for args in "set shared/planted.ini Main Width 1" "del shared/planted.ini Main Width" \
    "set shared/dangling.ini Main Width 1" "convert home/app.ini shared/dangling.ini"; do
    as_saver $args
    [[ $RC == 3 ]] || fail "$args: exit $RC, wanted 3 ($ERR)"
    file=$(echo "$args" | grep -o 'shared/[a-z]*\.ini')
    [[ $ERR == "vevore: $file: $refusal" ]] || fail "$args: stderr [$ERR]"
done
unchanged "the planted link's target" home/app.ini app.ini.before
[[ ! -e home/new.ini ]] || fail "the dangling planted link's target was created"
[[ $(ls -A shared) == $'dangling.ini\nplanted.ini' ]] || fail "left in shared: $(ls -A shared)"

ln -s ../home/app.ini shared/own.ini && chown -h "$SAVER" shared/own.ini
as_saver set shared/own.ini Main Width 2
[[ $RC == 0 ]] || fail "own link: exit $RC ($ERR)"
[[ -L shared/own.ini ]] || fail "own link: replaced"
same_file "own link" home/app.ini $'[Main]\nWidth=2\n'

finish
