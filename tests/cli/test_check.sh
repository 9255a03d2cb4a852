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

expect "missing file" 3 "" "vevore: nope.xml: no such file" -- check nope.xml
printf '<config/>' >other.xml
expect "not a profile" 3 "" "vevore: other.xml: not a profile (its first element is not <profile>)" -- check other.xml

finish
