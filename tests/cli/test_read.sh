#!/usr/bin/env bash
# get and list: values, section and key listings, whole-profile output, the
# not-found paths, and reading every input form (XML, INI, UTF-16, marks,
# standard input, a forced format).
source "$(dirname "$0")/lib.sh"
write_fixtures

# --- get ---------------------------------------------------------------------
expect "get from XML" 0 $'800\n' "" -- get app.xml Main Width
expect "get decodes references" 0 $'A & B\n' "" -- get app.xml Main Title
expect "get ignores letter case" 0 $'800\n' "" -- get app.xml mAIN wIDTH
expect "get from INI" 0 $'/home/u\n' "" -- get app.ini Paths home
expect "get missing section" 1 "" "vevore: app.xml: no section [Nope]" -- get app.xml Nope Width
expect "get missing key" 1 "" 'vevore: app.xml: no key "nope" in [Main]' -- get app.xml Main nope
expect "get empty key name" 1 "" 'vevore: app.ini: no key "" in [Main]' -- get app.ini Main ""

# --- list --------------------------------------------------------------------
expect "list sections in file order" 0 $'Main\nLock\nKeys\n' "" -- list app.xml
expect "list keys of a section" 0 $'Width=800\nTitle=A & B\n' "" -- list app.xml main
expect "list INI keys" 0 $'Width=800\nTitle=A & B\n' "" -- list app.ini Main
expect "list missing section" 1 "" "vevore: app.ini: no section [Nope]" -- list app.ini Nope
expect "list --format ini with a section" 2 "" \
    "vevore: --format ini lists the whole profile; leave out SECTION" -- list app.xml Main --format ini
expect "list --format other" 2 "" "*" -- list app.xml --format yaml

expect "list --format ini" 0 $'[Main]\r\nWidth=800\r\nTitle=A & B\r\n\r\n[Paths]\r\nhome=/home/u\r\n' "" \
    -- list app.ini --format ini
run list app.ini --format xml
[[ $RC == 0 && $OUT == *$'<key name="Title" value="A &amp; B" xsflag="0" sjflag="0"/>'* ]] ||
    fail "list --format xml: [$OUT]"

expect "list --format json keeps order, flags and quotes" 0 \
'{"sections": [
  {"name": "Main", "readonly": false, "keys": [
    {"name": "Width", "value": "800", "readonly": false, "xsflag": 0, "sjflag": 0},
    {"name": "Title", "value": "A & B", "readonly": false, "xsflag": 0, "sjflag": 0}
  ]},
  {"name": "Lock", "readonly": true, "keys": [
    {"name": "k", "value": "v", "readonly": false, "xsflag": 0, "sjflag": 0}
  ]},
  {"name": "Keys", "readonly": false, "keys": [
    {"name": "fixed", "value": "1", "readonly": true, "xsflag": 2, "sjflag": -1},
    {"name": "free", "value": "2", "readonly": false, "xsflag": 0, "sjflag": 0}
  ]}
]}
' "" -- list app.xml --format json

expect "list SECTION --format json" 0 \
'{"sections": [
  {"name": "Keys", "readonly": false, "keys": [
    {"name": "fixed", "value": "1", "readonly": true, "xsflag": 2, "sjflag": -1},
    {"name": "free", "value": "2", "readonly": false, "xsflag": 0, "sjflag": 0}
  ]}
]}
' "" -- list app.xml keys --format json
expect "list missing SECTION --format json" 1 "" "vevore: app.xml: no section [Nope]" -- list app.xml Nope --format json

# JSON strings escape quotes, backslashes and control characters, and are
# UTF-8 whatever the code page: 0xE9 in code page 1252 is U+00E9.
printf '[S]\nq=say "hi" \\ \x01 there\n' >esc.ini
expect "json escapes" 0 $'{"sections": [\n  {"name": "S", "readonly": false, "keys": [\n    {"name": "q", "value": "say \\"hi\\" \\\\ \\u0001 there", "readonly": false, "xsflag": 0, "sjflag": 0}\n  ]}\n]}\n' "" \
    -- list esc.ini --format json
printf '[S]\nk=caf\xe9\n' >latin.ini
run --codepage 1252 list latin.ini --format json
[[ $RC == 0 && $OUT == *'"value": "café"'* ]] || fail "json from code page 1252: [$OUT]"
run list latin.ini --format json
[[ $RC == 0 && $OUT == *$'"value": "caf\xef\xbf\xbd"'* ]] || fail "json of invalid UTF-8: [$OUT]"
# Valid UTF-8 JSON for any bytes, in every code page: all 256 byte values
# (but the line ends) in names and values, cut sequences at the ends too.
python3 -c '
import sys
lines = [b"[S\x81]"]
for b in range(1, 256):
    if b not in b"\r\n=[":
        lines.append(b"k%c=v%cx%c" % (b, b, b))
sys.stdout.buffer.write(b"\n".join(lines) + b"\n")' >bytes.ini
for codepage in 65001 932 936 949 950 1252; do
    "$VEVORE" --codepage $codepage list bytes.ini --format json >bytes.json 2>/dev/null ||
        fail "json of every byte in $codepage: exit $?"
    python3 -c 'import json, sys; json.loads(open(sys.argv[1], "rb").read().decode("utf-8", "strict"))' bytes.json ||
        fail "json of every byte in $codepage is not valid UTF-8 JSON"
done
touch empty.ini
expect "json of an empty profile" 0 $'{"sections": []}\n' "" -- list empty.ini --format json

# --- input forms ---------------------------------------------------------------
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE app.xml; } >utf16.xml
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE app.ini; } >utf16.ini
{ printf '\xef\xbb\xbf  \n'; cat app.xml; } >bom.xml
expect "UTF-16 XML profile" 0 $'A & B\n' "" -- get utf16.xml Main Title
expect "UTF-16 INI" 0 $'/home/u\n' "" -- get utf16.ini Paths home
expect "UTF-8 mark and blanks before XML" 0 $'800\n' "" -- get bom.xml Main Width

expect "INI from standard input" 0 $'800\n' "" -- get - Main Width <app.ini
expect "XML from standard input" 0 $'Main\nLock\nKeys\n' "" -- list - <app.xml
expect "UTF-16 XML from standard input" 0 $'2\n' "" -- get - Keys free <utf16.xml
expect "empty standard input" 1 "" "vevore: -: no section [Main]" -- get - Main Width </dev/null
[[ -z $(ls -A "$TMPDIR") ]] || fail "standard input left temporary files: $(ls -A "$TMPDIR")"

# A forced format reads the file as told, before and after the command name.
printf '<odd>\n[Main]\nWidth=7\n' >angle.ini
expect "detected as XML" 3 "" "vevore: angle.ini: not a profile (its first element is not <profile>)" \
    -- get angle.ini Main Width
expect "forced INI, global" 0 $'7\n' "" -- --format ini get angle.ini Main Width
expect "forced INI, after the command" 0 $'7\n' "" -- get angle.ini Main Width --input-format ini
expect "forced XML on INI" 3 "" "*" -- list app.ini --input-format xml

# --- file errors -------------------------------------------------------------
mkdir folder
expect "missing file" 3 "" "vevore: nothing.xml: no such file" -- get nothing.xml Main Width
expect "a directory" 3 "" "vevore: folder: is a directory" -- list folder
printf '<html><body>hi</body></html>' >page.html
expect "XML that is not a profile" 3 "" \
    "vevore: page.html: not a profile (its first element is not <profile>)" -- list page.html
printf '<profile></profile>' >bare.xml
expect "an empty profile is a profile" 0 "" "" -- list bare.xml
if [[ $(id -u) != 0 ]]; then
    cp app.xml locked.xml && chmod 000 locked.xml
    expect "unreadable file" 3 "" "vevore: locked.xml: permission denied" -- get locked.xml Main Width
fi
"$VEVORE" list app.xml --format xml >/dev/full 2>full.err
[[ $? == 3 && $(cat full.err) == "vevore: -: cannot write standard output" ]] ||
    fail "full standard output: $(cat full.err)"

# A load that stopped at a repeated section warns on every read.
printf '<profile><section name="a"><key name="x" value="1"/></section><section name="A"><key name="y" value="2"/></section></profile>' >dup.xml
expect "read from a partly read file" 0 $'1\n' \
    "vevore: dup.xml: warning: a section name repeats; reading stopped there, after 1 section(s)" \
    -- get dup.xml a x

finish
