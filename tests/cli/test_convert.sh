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

# What the output cannot hold of what list shows is refused (exit 1, nothing
# written), the first such entry named with the count; --force converts the
# rest with that line as a warning.
FORCED="; converted without them"
REFUSED="; nothing written (--force converts the rest)"
printf '[PHP]\nengine = On\nextension =\nerror_log =\n' >php.ini
printf '<profile><section name="S"><key name="k=eq" value="1" readonly="1"/><key name="k" value="2"/><key name="c" value=" lead"/></section></profile>' >awkward.xml
printf '[S]\ntab=a\tb\n' >tab.ini
while IFS='|' read -r name in out first count; do
    rm -f "$out"
    expect "$name: refused" 1 "" "vevore: $in: $first; $count$REFUSED" -- convert "$in" "$out"
    [[ ! -e $out ]] || fail "$name: $out written"
    expect "$name: forced" 0 "" "vevore: $in: warning: $first; $count$FORCED" -- convert "$in" "$out" --force
done <<'CASES'
empty values to XML|php.ini|php.xml|key "extension" in [PHP]: the value is empty, and the file keeps no empty value|2 entries an XML profile cannot hold
a key INI cannot carry|awkward.xml|awkward.ini|key "k=eq" in [S]: the key name holds "=", which an INI file cannot keep|2 entries an INI file cannot hold
flags to INI|app.xml|flags.ini|section [Lock]: an INI file keeps no read-only flag|2 entries an INI file cannot hold
a tab to XML|tab.ini|tab.xml|key "tab" in [S]: the value holds a tab, which an XML profile reads back as a blank|1 entry an XML profile cannot hold
CASES
same_file "forced XML to INI" flags.ini "$INI_FROM_XML"
same_file "forced: the read-only key INI cannot carry is left out" awkward.ini $'[S]\r\nk=2\r\n'
expect "what php.xml kept" 0 $'engine=On\n' "" -- list php.xml PHP
# A refused convert leaves an existing output as it was.
cp out.xml keep.xml && cp keep.xml keep.xml.before
expect "refused onto an existing file" 1 "" "*" -- convert php.ini keep.xml
unchanged "refused onto an existing file" keep.xml keep.xml.before
# UTF-16 output cannot carry bytes that are no text of the code page.
printf '[S]\nk=caf\xe9\n' >latin.ini
expect "no text of the code page, to UTF-16" 1 "" \
    "vevore: latin.ini: key \"k\" in [S]: holds bytes that are no text of code page 65001, which UTF-16 cannot carry; 1 entry an XML profile cannot hold$REFUSED" \
    -- convert latin.ini latin.xml --encoding utf16
expect "the same in its code page" 0 "" "" -- --codepage 1252 convert latin.ini latin.xml --encoding utf16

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
