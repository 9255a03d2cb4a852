#!/usr/bin/env bash
# check: the report of what a load skipped, and its exit codes.
source "$(dirname "$0")/lib.sh"
write_fixtures

expect "clean XML" 0 $'app.xml: XML profile, 3 section(s), 5 key(s)\napp.xml: ok\n' "" -- check app.xml
expect "clean INI" 0 $'app.ini: INI, 2 section(s), 3 key(s)\napp.ini: ok\n' "" -- check app.ini
expect "standard input" 0 $'-: INI, 2 section(s), 3 key(s)\n-: ok\n' "" -- check - <app.ini

printf '<profile><section name="a"><key name="x" value="1"/><key name="X" value="2"/><key name="x" value="3"/><key name="e" value=""/><key value="v"/></section></profile>' >keys.xml
expect "repeated keys and keys without name or value" 1 \
    $'keys.xml: XML profile, 1 section(s), 1 key(s)\nkeys.xml: 2 repeated key(s) skipped\nkeys.xml: 2 key(s) without a name or value skipped\n' \
    "" -- check keys.xml

printf '<profile><section name="a"><key name="x" value="1"/></section><section name="b"><key name="y" value="1"/></section><section name="A"><key name="z" value="2"/></section></profile>' >dupsec.xml
expect "repeated section" 1 \
    $'dupsec.xml: XML profile, 2 section(s), 2 key(s)\ndupsec.xml: a section name repeats; reading stopped there, after 2 section(s)\n' \
    "" -- check dupsec.xml

# INI keeps entries that an XML save or INI save would drop: Validate says so.
printf '[s]\npassword=\n=anonymous\n' >empty.ini
expect "INI entries without name or value" 1 \
    $'empty.ini: INI, 1 section(s), 2 key(s)\nempty.ini: holds keys without a name or value (or a section without a name), which a save leaves out\n' \
    "" -- check empty.ini

# INI entries the load drops without counting them: before the first header,
# under an empty header, and the earlier value of a key repeated in a section
# (also across a section named twice).
NOT_KEPT="INI entries are not kept (before the first section, under an empty section name, or a repeated key)"
while IFS='|' read -r name text sections keys lost; do
    printf "$text" >dropped.ini
    expect "$name" 1 "dropped.ini: INI, $sections section(s), $keys key(s)"$'\n'"dropped.ini: $lost $NOT_KEPT"$'\n' "" \
        -- check dropped.ini
done <<'CASES'
before the first header|top=1\n[S]\nk=v\n|1|1|1
under an empty header|[S]\nk=v\n[ ]\nhidden=2\n|1|1|1
repeated key|[S]\nk=1\nK=2\n|1|1|1
section named twice|[S]\nk=1\n[T]\nj=1\n[s]\nk=2\n|2|2|1
all of them|top=1\n[S]\nk=v\n[]\nhidden=2\n|1|1|2
CASES
{ printf '\xff\xfe'; printf 'top=1\r\n[S]\r\nk=v\r\n' | iconv -f UTF-8 -t UTF-16LE; } >dropped16.ini
expect "not kept, UTF-16" 1 $'dropped16.ini: INI (UTF-16), 1 section(s), 1 key(s)\ndropped16.ini: 1 '"$NOT_KEPT"$'\n' "" -- check dropped16.ini
# Comments, headers, lines without "=" and blank lines are no entries.
printf '; c=1\n  \x1a\n[S] x=2\nno equals\n[D=1\n\t k = v \n' >kept.ini
expect "only entry lines count" 0 $'kept.ini: INI, 1 section(s), 2 key(s)\nkept.ini: ok\n' "" -- check kept.ini
# In 936 a lead byte takes the next byte, "]" or a line end too: "[\x83]=1"
# is an entry before the first header, and "w=\x83" takes the line after it.
printf '[\x83]=1\n[S]\nk=v\n' >lead.ini
expect "a trail byte is no ]" 1 $'lead.ini: INI, 1 section(s), 1 key(s)\nlead.ini: 1 '"$NOT_KEPT"$'\n' "" -- --codepage 936 check lead.ini
printf '[S]\nw=\x83\nx=1\n' >joined.ini
expect "a trail byte joins lines" 0 $'joined.ini: INI, 1 section(s), 1 key(s)\njoined.ini: ok\n' "" -- --codepage 936 check joined.ini

# Text no key can be read from is not "ok".
printf '\x00\x01\x02\x7fELF' >binary.dat
expect "binary file" 1 $'binary.dat: INI, 0 section(s), 0 key(s)\nbinary.dat: no key could be read from it\n' "" -- check binary.dat
printf 'just some notes\n' >notes.txt
expect "plain text" 1 $'notes.txt: INI, 0 section(s), 0 key(s)\nnotes.txt: no key could be read from it\n' "" -- check notes.txt
: >empty.ini
expect "an empty file is an empty profile" 0 $'empty.ini: INI, 0 section(s), 0 key(s)\nempty.ini: ok\n' "" -- check empty.ini

expect "missing file" 3 "" "vevore: nope.xml: no such file" -- check nope.xml
printf '<config/>' >other.xml
expect "not a profile" 3 "" "vevore: other.xml: not a profile (its first element is not <profile>)" -- check other.xml

printf '<\0p\0r\0o\0f\0i\0l\0e\0/\0>\0' >nomark.xml
expect "UTF-16 without its mark" 3 "" \
    "vevore: nomark.xml: UTF-16 text without a byte order mark; add FF FE at its start to read it" -- check nomark.xml

finish
