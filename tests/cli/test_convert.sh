#!/usr/bin/env bash
# convert: INI to XML and back, by extension or --to, in either encoding; to
# standard output; the warnings for what INI cannot carry; the errors.
source "$(dirname "$0")/lib.sh"
write_fixtures
XML_FROM_INI=$'<?xml version="1.0" encoding="UTF-8"?>\r\n<profile>\r\n\t<section name="Main">\r\n\t\t<key name="Width" value="800" xsflag="0" sjflag="0"/>\r\n\t\t<key name="Title" value="A &amp; B" xsflag="0" sjflag="0"/>\r\n\t</section>\r\n\t<section name="Paths">\r\n\t\t<key name="home" value="/home/u" xsflag="0" sjflag="0"/>\r\n\t</section>\r\n</profile>\r\n'
INI_FROM_XML=$'[Main]\r\nWidth=800\r\nTitle=A & B\r\n\r\n[Lock]\r\nk=v\r\n\r\n[Keys]\r\nfixed=1\r\nfree=2\r\n'

expect "INI to XML by extension" 0 "" "" -- convert app.ini out.xml
same_file "INI to XML" out.xml "$XML_FROM_INI"
expect "and back to INI" 0 "" "" -- convert out.xml back.ini
same_file "round trip" back.ini $'[Main]\r\nWidth=800\r\nTitle=A & B\r\n\r\n[Paths]\r\nhome=/home/u\r\n'
expect "--to overrides the extension" 0 "" "" -- convert app.ini odd.ini --to xml
same_file "--to xml" odd.ini "$XML_FROM_INI"
expect "to standard output" 0 "$XML_FROM_INI" "" -- convert app.ini - --to xml
expect "from standard input" 0 "$XML_FROM_INI" "" -- convert - - --to xml <app.ini

# XML to INI says what INI cannot keep.
expect "flags lost to INI" 0 "" \
    "vevore: app.xml: warning: an INI file keeps no read-only flags and no xsflag or sjflag numbers" \
    -- convert app.xml flags.ini
same_file "XML to INI" flags.ini "$INI_FROM_XML"
printf '<profile><section name="S"><key name="a=b" value="1"/><key name="c" value=" lead"/></section></profile>' >awkward.xml
expect "entries INI would read otherwise" 0 "" \
'vevore: awkward.xml: warning: key "a=b" in [S]: the key name holds "=", which an INI file cannot keep
vevore: awkward.xml: warning: key "c" in [S]: the value starts or ends with a blank, which an INI file drops' \
    -- convert awkward.xml awkward.ini

# Encoding: kept from the input unless --encoding says.
expect "--encoding utf16" 0 "" "" -- convert app.ini wide.xml --encoding utf16
starts_with_bom "UTF-16 XML" wide.xml
tail -c +3 wide.xml | iconv -f UTF-16LE -t UTF-8 >wide.txt
same_file "UTF-16 XML text" wide.txt "${XML_FROM_INI/UTF-8/UTF-16}"
expect "UTF-16 kept" 0 "" "" -- convert wide.xml wide.ini
starts_with_bom "UTF-16 INI" wide.ini
expect "--encoding ansi" 0 "" "" -- convert wide.ini narrow.xml --encoding ansi
same_file "back to ANSI" narrow.xml "$XML_FROM_INI"

# A load that was not whole still converts, with a warning.
printf '<profile><section name="a"><key name="x" value="1"/><key name="X" value="2"/></section></profile>' >dupkey.xml
expect "skipped keys warned" 0 "" "vevore: dupkey.xml: warning: 1 repeated key(s) skipped" \
    -- convert dupkey.xml dupkey.ini
same_file "what was read" dupkey.ini $'[a]\r\nx=1\r\n'

# Errors; nothing is written.
cp out.xml out.xml.before
expect "unknown output extension" 2 "" \
    "vevore: out.txt: cannot tell the output form from the name; give --to ini or --to xml" \
    -- convert app.ini out.txt
expect "standard output needs --to" 2 "" "*" -- convert app.ini -
expect "bad --to" 2 "" "*" -- convert app.ini out.xml --to json
expect "bad --encoding" 2 "" "*" -- convert app.ini out.xml --encoding utf8
unchanged "usage errors write nothing" out.xml out.xml.before
[[ ! -e out.txt ]] || fail "out.txt was created"
expect "missing input" 3 "" "vevore: none.ini: no such file" -- convert none.ini out.xml
unchanged "missing input writes nothing" out.xml out.xml.before
printf '<html/>' >page.xml
expect "input not a profile" 3 "" "vevore: page.xml: not a profile (its first element is not <profile>)" \
    -- convert page.xml out.ini
expect "output folder missing" 3 "" "vevore: no/out.xml: cannot write: no such folder" \
    -- convert app.ini no/out.xml
mkdir outdir.xml
expect "output is a directory" 3 "" "vevore: outdir.xml: is a directory" -- convert app.ini outdir.xml
[[ -z $(ls -A "$TMPDIR") ]] || fail "temporary files left: $(ls -A "$TMPDIR")"

finish
