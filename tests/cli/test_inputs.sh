#!/usr/bin/env bash
# Inputs that are no plain file: pipes and process substitutions are read,
# folders and devices refused, nothing past 2 GiB is read; and telling an
# XML profile by its root element, as the library's load tells it.
source "$(dirname "$0")/lib.sh"
write_fixtures

# --- pipes ------------------------------------------------------------------
expect "INI from a process substitution" 0 $'800\n' "" -- get <(cat app.ini) Main Width
expect "XML from a process substitution" 0 $'Main\nLock\nKeys\n' "" -- list <(cat app.xml)
expect "check a process substitution" 0 "*" "" -- check <(cat app.xml)
expect "convert from a process substitution" 0 "" "" -- convert <(cat app.ini) piped.xml
expect "what it converted" 0 $'/home/u\n' "" -- get piped.xml Paths home
mkfifo fifo.ini
cat app.ini >fifo.ini &
expect "a named pipe" 0 $'800\n' "" -- get fifo.ini Main Width
wait
[[ -z $(ls -A "$TMPDIR") ]] || fail "pipes left temporary files: $(ls -A "$TMPDIR")"

# Of a regular file only the start is read to tell the form; what is then
# loaded must be what a whole read (standard input) loads, also past that
# start and after a start of nothing but blanks.
python3 -c '
import sys
keys = "".join("<key name=\"k%d\" value=\"v%d\"/>" % (i, i) for i in range(5000))
open("long.xml", "w").write("<profile><section name=\"s\">" + keys + "</section></profile>")
open("blanks.xml", "w").write(" " * 100000 + "<profile><section name=\"s\"><key name=\"k\" value=\"v\"/></section></profile>")
open("blanks.ini", "w").write(" " * 100000 + "\n[s]\nk=v\n")'
for file in long.xml blanks.xml blanks.ini; do
    "$VEVORE" list "$file" --format json >from-file.json 2>&1
    "$VEVORE" list - --format json <"$file" >from-stdin.json 2>&1
    cmp -s from-file.json from-stdin.json || fail "$file: read from the file, it loads otherwise"
    [[ $(wc -c <from-file.json) -gt 100 ]] || fail "$file: loaded nothing: $(cat from-file.json)"
done

# Edits read the start the same way: past it an INI file is read whole, and
# blanks before an XML profile's root do not make it INI.
python3 -c 'open("long.ini", "w").write("[s]\n" + "".join("k%d=v%d\n" % (i, i) for i in range(20000)))'
expect "set at the end of a long INI file" 0 "" "" -- set long.ini s k19999 new
expect "what it set" 0 $'new\n' "" -- get long.ini s k19999
expect "the rest kept" 0 $'v0\n' "" -- get long.ini s k0
expect "set after blanks before the root" 0 "" "" -- set blanks.xml s k w
expect "still an XML profile" 0 "*" "" -- check blanks.xml
[[ $OUT == "blanks.xml: XML profile"* ]] || fail "blanks.xml after set: $OUT"

# --- refused: exit 3, one line ------------------------------------------------
mkdir folder.xml
truncate -s 3G big.ini
while IFS='|' read -r name input reason; do
    expect "$name" 3 "" "vevore: $input: $reason" -- get "$input" Main Width
done <<'CASES'
a character device|/dev/zero|not a regular file or a pipe
a folder|folder.xml|is a directory
more than 2 GiB|big.ini|larger than 2 GiB; not reading it
CASES
expect "a device to edit" 3 "" "vevore: /dev/zero: not a regular file or a pipe" -- del /dev/zero Main
rm -f big.ini

# --- the root element decides: a profile, or no profile --------------------------
while IFS='|' read -r name text rc; do
    printf '%s' "$text" >root.xml
    run list root.xml
    [[ $RC == "$rc" ]] || fail "$name: exit $RC, wanted $rc ($ERR)"
done <<'CASES'
bare root|<profile/>|0
after a declaration, comment and doctype|<?xml version="1.0"?><!-- c --><!DOCTYPE x><profile></profile>|0
root with attributes|<profile version="2"><section name="a"><key name="k" value="v"/></section></profile>|0
root cut off|<profile><section name="a"|0
another root|<profiles/>|3
a profile below another root|<html><profile/></html>|3
stray > before the root|> ><profile/>|0
only > bytes|<>>>>>>>|3
CASES
for root in profile other; do
    { printf '\xff\xfe'; printf '<%s/>' "$root" | iconv -f UTF-8 -t UTF-16LE; } >root16.xml
    run list root16.xml
    [[ $RC == "$([[ $root == profile ]] && echo 0 || echo 3)" ]] || fail "UTF-16 <$root/>: exit $RC ($ERR)"
done
python3 -c 'import sys; sys.stdout.write("<html>" + ">" * 10_000_000)' >many.xml
expect "10 MB of > after another root" 3 "" "vevore: many.xml: not a profile (its first element is not <profile>)" -- list many.xml

finish
