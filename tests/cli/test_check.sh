#!/usr/bin/env bash
# check: the report of what a load skipped, and its exit codes.
source "$(dirname "$0")/lib.sh"
write_fixtures

expect "clean XML" 0 $'app.xml: XML profile, 3 section(s), 5 key(s)\napp.xml: ok\n' "" -- check app.xml
expect "clean INI" 0 $'app.ini: INI, 2 section(s), 3 key(s)\napp.ini: ok\n' "" -- check app.ini
expect "standard input" 0 $'-: INI, 2 section(s), 3 key(s)\n-: ok\n' "" -- check - <app.ini

# XML: a line for each element a load skips, then the summary and counts.
printf '<profile>\n<section name="a">\n<key name="x" value="1"/>\n<key name="X" value="2"/><key name="x" value="3"/>\n<key name="e" value=""/>\n<key value="v"/>\n</section>\n</profile>\n' >keys.xml
expect "repeated keys and keys without name or value" 1 \
    $'keys.xml:4: key "X" repeats one read before in section "a"; a load skips it\nkeys.xml:4: key "x" repeats one read before in section "a"; a load skips it\nkeys.xml:5: a key without a name or value in section "a", which a load skips\nkeys.xml:6: a key without a name or value in section "a", which a load skips\nkeys.xml: XML profile, 1 section(s), 1 key(s)\nkeys.xml: 2 repeated key(s) skipped\nkeys.xml: 2 key(s) without a name or value skipped\n' \
    "" -- check keys.xml

printf '<profile>\r\n<section name="a"><key name="x" value="1"/></section>\r\n<section name="b"><key name="y" value="1"/></section>\r\n<section name="A"><key name="z" value="2"/></section>\r\n</profile>' >dupsec.xml
expect "repeated section" 1 \
    $'dupsec.xml:4: section "A" repeats one read before (letter case aside); a load stops here\ndupsec.xml: XML profile, 2 section(s), 2 key(s)\ndupsec.xml: a section name repeats; reading stopped there, after 2 section(s)\n' \
    "" -- check dupsec.xml
printf '<profile>\n<section name="a">\n<key name="x" value="1"/>\n<key name="y" val' >cut.xml
expect "a file cut short" 1 $'cut.xml:4: the file ends inside an element, as if cut short\ncut.xml: XML profile, 1 section(s), 1 key(s)\n' "" -- check cut.xml
# A load that reads nothing after some line, though the file goes on, still
# returns 1 and counts nothing: the line is reported all the same.
declare -A STOP=(
    [nameless]='an element without a name opens here (a ">" outside a tag opens one, as in a comment or a value holding ">"), and what follows stands inside it'
    [note]='element <note> opens here and is not closed before what follows, which stands inside it'
)
NOTHING_AFTER=': a load reads no section or key after it'
while IFS='|' read -r name text finding; do
    printf "$text" >stop.xml
    expect "$name" 1 "stop.xml:${finding%%:*}: ${STOP[${finding#*:}]}$NOTHING_AFTER"$'\nstop.xml: XML profile, 1 section(s), 1 key(s)\n' "" \
        -- check stop.xml
done <<'CASES'
a comment holding ">"|<profile>\n<section name="a"><key name="x" value="1"/></section>\n<!-- 1 > 0 -->\n<section name="b"><key name="y" value="2"/></section>\n</profile>\n|3:nameless
an element left open|<profile>\r\n<section name="a"><key name="x" value="1"/>\r\n<note>\r\n</section><section name="b"><key name="z" value="3"/></section>\r\n</profile>|3:note
CASES
# An end tag too many brings a load back to read the sections after it.
printf '<profile>\n<section name="a">\n<!-- 1 > 0 -->\n<key name="x" value="1"/>\n</section>\n</section>\n<section name="b"><key name="y" value="2"/></section>\n</profile>\n' >resumed.xml
expect "a stop, and reading again" 1 "resumed.xml:3: ${STOP[nameless]}: a load reads no section or key from here to line 7"$'\nresumed.xml: XML profile, 1 section(s), 1 key(s)\n' "" \
    -- check resumed.xml
printf '<profile>\n<section name="a"><key name="x" value="1"/></section>\n\0<section name="b"><key name="y" value="2"/></section>\n</profile>\n' >zero.xml
expect "a zero byte" 1 $'zero.xml:3: a zero byte ends the text here: a load reads nothing after it\nzero.xml: XML profile, 1 section(s), 1 key(s)\n' "" -- check zero.xml

# INI: one line per line of the file that a load ignores, or reads otherwise
# than the file seems to say, then the summary. Keys without a name or value
# are kept by a load, and by set and del.
printf '[s]\npassword=\n=anonymous\n' >empty.ini
expect "INI entries without name or value" 0 $'empty.ini: INI, 1 section(s), 2 key(s)\nempty.ini: ok\n' "" -- check empty.ini
BEFORE='stands before the first section, where a load ignores it'
while IFS='|' read -r name text sections keys findings; do
    printf "$text" >lines.ini
    expect "$name" 1 "$(printf "$findings")"$'\n'"lines.ini: INI, $sections section(s), $keys key(s)"$'\n' "" \
        -- check lines.ini
done <<'CASES'
before the first header|top=1\n[S]\nk=v\n|1|1|lines.ini:1: key "top" stands before the first section, where a load ignores it
under an empty header|[S]\nk=v\n[ ]\nhidden=2\n|1|1|lines.ini:4: key "hidden" stands under an empty section name, where a load ignores it
repeated key: the hidden line|[S]\nk=1\nK=2\n|1|1|lines.ini:2: key "k" in [S] is set again on line 3, which hides this value
also across a section named twice|[S]\nk=1\n[T]\nj=1\n[s]\nk=2\n|2|2|lines.ini:2: key "k" in [S] is set again on line 6, which hides this value
line numbers as an editor counts them|\r\n\r[S]\r\nk=1\r\r\nk=2|1|1|lines.ini:4: key "k" in [S] is set again on line 6, which hides this value
lines without "="|[S]\nno equals\n[B\n# a comment\nk=v\n|1|1|lines.ini:2: a line without "=", which a load passes over\nlines.ini:3: a line starting with "[" without "]" is no header; a load passes over it
"#" with "=" is a key|[S]\n#k = 1\n; k = 2\n|1|1|lines.ini:2: a line starting with "#" is no comment: a load reads key "#k" in [S]
a hidden "#" key is reported once|[S]\n#k=1\n#k=2\n|1|1|lines.ini:2: key "#k" in [S] is set again on line 3, which hides this value\nlines.ini:3: a line starting with "#" is no comment: a load reads key "#k" in [S]
CASES
{ printf '\xff\xfe'; printf 'top=1\r\n[S]\r\nk=v\r\n' | iconv -f UTF-8 -t UTF-16LE; } >lines16.ini
expect "UTF-16" 1 "lines16.ini:1: key \"top\" $BEFORE"$'\nlines16.ini: INI (UTF-16), 1 section(s), 1 key(s)\n' "" -- check lines16.ini
# smb.conf keeps settings commented out with "#": those with "=" are keys.
printf '# Samba\n[global]\n   workgroup = W\n#   wins server = w.x.y.z\n;   wins proxy = no\n' >smb.conf
expect "smb.conf" 1 $'smb.conf:4: a line starting with "#" is no comment: a load reads key "#   wins server" in [global]\nsmb.conf: INI, 1 section(s), 2 key(s)\n' "" -- check smb.conf
# Comments, headers and blank lines are fine.
printf '; c=1\n  \x1a\n[S] x=2\n\t k = v \n' >kept.ini
expect "nothing to report" 0 $'kept.ini: INI, 1 section(s), 1 key(s)\nkept.ini: ok\n' "" -- check kept.ini
# In 936 a lead byte takes the next byte, "]" or a line end too: "[\x83]=1"
# is a key before the first header, and "w=\x83" takes the line after it.
printf '[\x83]=1\n[S]\nk=v\n' >lead.ini
expect "a trail byte is no ]" 1 "lead.ini:1: key \"$(printf '[\x83]' | iconv -f CP936 -t UTF-8)\" $BEFORE"$'\nlead.ini: INI, 1 section(s), 1 key(s)\n' "" -- --codepage 936 check lead.ini
printf '[S]\nw=\x83\nx=1\ny=2\ny=3\n' >joined.ini
expect "a trail byte joins lines" 1 $'joined.ini:4: key "y" in [S] is set again on line 5, which hides this value\njoined.ini: INI, 1 section(s), 2 key(s)\n' "" -- --codepage 936 check joined.ini

# Text no key can be read from is not "ok".
printf '\x00\x01\x02\x7fELF' >binary.dat
expect "binary file" 1 $'binary.dat:1: a line without "=", which a load passes over\nbinary.dat: INI, 0 section(s), 0 key(s)\nbinary.dat: no key could be read from it\n' "" -- check binary.dat
: >empty.ini
expect "an empty file is an empty profile" 0 $'empty.ini: INI, 0 section(s), 0 key(s)\nempty.ini: ok\n' "" -- check empty.ini
expect "standard input, with lines" 1 $'-:1: key "top" '"$BEFORE"$'\n-: INI (UTF-16), 1 section(s), 1 key(s)\n' "" -- check - <lines16.ini

expect "missing file" 3 "" "vevore: nope.xml: no such file" -- check nope.xml
printf '<config/>' >other.xml
expect "not a profile" 3 "" "vevore: other.xml: not a profile (its first element is not <profile>)" -- check other.xml

printf '<\0p\0r\0o\0f\0i\0l\0e\0/\0>\0' >nomark.xml
expect "UTF-16 without its mark" 3 "" \
    "vevore: nomark.xml: UTF-16 text without a byte order mark; add FF FE at its start to read it" -- check nomark.xml

finish
