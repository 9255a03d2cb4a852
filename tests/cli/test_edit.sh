#!/usr/bin/env bash
# set and del: what they write, that they keep a file's form and encoding,
# what they refuse (and that a refused file stays byte for byte), and
# standard input to standard output.
source "$(dirname "$0")/lib.sh"
write_fixtures
cp app.ini orig.ini
cp app.xml orig.xml
XML_HEAD=$'<?xml version="1.0" encoding="UTF-8"?>\r\n<profile>\r\n'

# --- set: new files ------------------------------------------------------------
expect "set creates an XML profile" 0 "" "" -- set new.xml Main Width 640
same_file "new XML profile" new.xml "$XML_HEAD"$'\t<section name="Main">\r\n\t\t<key name="Width" value="640" xsflag="0" sjflag="0"/>\r\n\t</section>\r\n</profile>\r\n'
expect "set creates INI for any other name" 0 "" "" -- set new.conf S k v
same_file "new .conf is INI" new.conf $'[S]\r\nk=v\r\n'
expect "set creates an INI file by extension" 0 "" "" -- set new.INI Main Width 640
same_file "new INI file" new.INI $'[Main]\r\nWidth=640\r\n'
expect "set --format ini names the form of a new file" 0 "" "" -- --format ini set plain S k v
same_file "new forced INI" plain $'[S]\r\nk=v\r\n'

# An existing empty file takes the form a new one would: by its extension.
: >empty.xml
: >empty.ini
expect "set on an empty .xml" 0 "" "" -- set empty.xml S k v
same_file "empty .xml becomes a profile" empty.xml "$XML_HEAD"$'\t<section name="S">\r\n\t\t<key name="k" value="v" xsflag="0" sjflag="0"/>\r\n\t</section>\r\n</profile>\r\n'
expect "set on an empty .ini" 0 "" "" -- set empty.ini S k v
same_file "empty .ini stays INI" empty.ini $'[S]\r\nk=v\r\n'

# --- set: existing files ------------------------------------------------------
expect "replace a value" 0 "" "" -- set app.ini main width 1024
expect "add a key and a section" 0 "" "" -- set app.ini Extra key 'a "b" & c'
same_file "INI after set" app.ini $'[Main]\r\nWidth=1024\r\nTitle=A & B\r\n\r\n[Paths]\r\nhome=/home/u\r\n\r\n[Extra]\r\nkey=a "b" & c\r\n'
expect "value that looks like an option" 0 "" "" -- set app.xml Main Width -- -5
expect "read it back" 0 $'-5\n' "" -- get app.xml Main Width
expect "XML keeps flags of other keys" 0 "" "" -- set app.xml Keys free 3
run list app.xml --format json
[[ $OUT == *'"name": "fixed", "value": "1", "readonly": true, "xsflag": 2, "sjflag": -1'* ]] ||
    fail "flags lost by set: $OUT"

expect "--readonly marks a new key" 0 "" "" -- set app.xml Main Locked yes --readonly
grep -q '<key name="Locked" value="yes" readonly="1"' app.xml || fail "no readonly attribute"
expect "--readonly locks an existing key" 0 "" "" -- set app.xml Keys free 4 --readonly
grep -q '<key name="free" value="4" readonly="1"' app.xml || fail "existing key not locked"

# Each form is kept, UTF-16 included.
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE app.ini; } >utf16.ini
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE new.xml; } >utf16.xml
expect "set in UTF-16 INI" 0 "" "" -- set utf16.ini Main Width 1
expect "set in UTF-16 XML" 0 "" "" -- set utf16.xml Main Width 2
starts_with_bom "UTF-16 INI kept" utf16.ini
starts_with_bom "UTF-16 XML kept" utf16.xml
expect "UTF-16 INI still INI" 0 "*" "" -- check utf16.ini
[[ $(head -n1 <<<"$OUT") == "utf16.ini: INI (UTF-16), 3 section(s), 4 key(s)" ]] || fail "utf16.ini check: $OUT"
[[ $(iconv -f UTF-16LE -t UTF-8 utf16.xml | head -c 60) == *'encoding="UTF-16"'* ]] ||
    fail "UTF-16 XML declaration"
expect "UTF-16 XML value" 0 $'2\n' "" -- get utf16.xml main width

# --- set: refusals; the file stays as it was -----------------------------------
cp app.xml app.xml.before
cp app.ini app.ini.before
refused() { # refused NAME RC STDERR FILE ARGS...: refused, file unchanged
    local name=$1 rc=$2 err=$3 file=$4
    shift 4
    expect "$name" "$rc" "" "$err" -- "$@"
    unchanged "$name" "$file" "$file.before"
}
refused "read-only section" 1 "vevore: app.xml: section [Lock] is read-only" app.xml set app.xml lock k w
refused "new key in read-only section" 1 "vevore: app.xml: section [Lock] is read-only" app.xml set app.xml Lock n w
refused "read-only key" 1 'vevore: app.xml: key "fixed" in [Keys] is read-only' app.xml set app.xml Keys FIXED 9
refused "empty value" 2 "vevore: app.xml: the value is empty, and the file keeps no empty value" app.xml set app.xml Main Width ""
refused "empty key" 2 "vevore: app.xml: the key name is empty, and the file keeps no empty key name" app.xml set app.xml Main "" v
refused "empty section" 2 "vevore: app.xml: the section name is empty, and the file keeps no empty section name" app.xml set app.xml "" k v
refused "line break" 2 "vevore: app.ini: the value holds a line break, which the file cannot keep" app.ini set app.ini Main k $'a\n[Evil]\nx=1'
refused "tab in XML" 2 "vevore: app.xml: the value holds a tab, which an XML profile reads back as a blank" app.xml set app.xml Main k $'a\tb'
refused "readonly in INI" 2 "vevore: app.ini: an INI file keeps no read-only flag" app.ini set app.ini Main k v --readonly
refused "= in INI key" 2 'vevore: app.ini: the key name holds "=", which an INI file cannot keep' app.ini set app.ini Main a=b v
refused "; starts INI key" 2 'vevore: app.ini: the key name starts with ";", which an INI file reads as a header or a comment' app.ini set app.ini Main ';k' v
refused "[ starts INI key" 2 'vevore: app.ini: the key name starts with "[", which an INI file reads as a header or a comment' app.ini set app.ini Main '[k' v
refused "blank at INI value end" 2 "vevore: app.ini: the value starts or ends with a blank, which an INI file drops" app.ini set app.ini Main k 'v '
# Arguments are terminal text (UTF-8 here), stored in the code page: a lone
# lead byte cannot be typed any more, and bytes that are no UTF-8, or a
# character the code page lacks, are refused before the file is read.
for case in "936|value|S|a|x\x83" "932|key name|S|k\xe0|v" "950|section name|\xfe|k|v" "1252|value|S|a|\xed\x95\x9c"; do
    IFS='|' read -r codepage part section key value <<<"$case"
    expect "not typed in $codepage: $part" 2 "" \
        "vevore: the $part is no UTF-8 text that code page $codepage can hold" \
        -- --codepage "$codepage" set app.xml "$(printf "$section")" "$(printf "$key")" "$(printf "$value")"
    unchanged "not typed in $codepage: $part" app.xml app.xml.before
done
cp orig.ini lead.ini
expect "a character in 936" 0 "" "" -- --codepage 936 set lead.ini Main k 'x中'
grep -q $'^k=x\xd6\xd0\r$' lead.ini || fail "936 bytes of the character not stored"
expect "read back in 936" 0 $'x中\n' "" -- --codepage 936 get lead.ini Main k
expect "no file made by a refused set" 2 "" "*" -- set refused.xml Main k ""
[[ ! -e refused.xml ]] || fail "refused set created a file"

# A file that was not read whole is not rewritten, unless forced.
printf '<profile><section name="a"><key name="x" value="1"/></section><section name="A"><key name="y" value="2"/></section></profile>' >dup.xml
printf '[s]\nempty=\nj=1\n' >blank.ini
printf 'some notes, not a profile\n' >notes.txt
cp dup.xml dup.xml.before; cp blank.ini blank.ini.before; cp notes.txt notes.txt.before
refused "repeated section" 3 "vevore: dup.xml: a section name repeats; reading stopped there, after 1 section(s); not rewriting it (see vevore check; --force rewrites it)" dup.xml set dup.xml a z 1
refused "key without value" 3 "vevore: blank.ini: holds keys without a name or value (or a section without a name), which a save leaves out; not rewriting it (see vevore check; --force rewrites it)" blank.ini del blank.ini s j
refused "text that is no INI" 3 "vevore: notes.txt: no key could be read from it; not rewriting it (see vevore check; --force rewrites it)" notes.txt set notes.txt s k v
# Entries the load drops are not rewritten away either.
printf 'top=1\n[S]\nk=v\n[]\nhidden=2\n' >lost.ini
printf '[S]\nk=1\nk=2\n' >twice.ini
cp lost.ini lost.ini.before; cp twice.ini twice.ini.before
NOT_KEPT="INI entries are not kept (before the first section, under an empty section name, or a repeated key); not rewriting it (see vevore check; --force rewrites it)"
refused "entries outside sections, set" 3 "vevore: lost.ini: 2 $NOT_KEPT" lost.ini set lost.ini S k w
refused "entries outside sections, del" 3 "vevore: lost.ini: 2 $NOT_KEPT" lost.ini del lost.ini S k
refused "repeated key, set" 3 "vevore: twice.ini: 1 $NOT_KEPT" twice.ini set twice.ini S j 1
expect "entries outside sections, forced" 0 "" "" -- set lost.ini S k w --force
same_file "forced rewrite" lost.ini $'[S]\r\nk=w\r\n'
expect "--force rewrites" 0 "" "" -- set dup.xml a z 1 --force
expect "forced result" 0 $'x=1\nz=1\n' "" -- list dup.xml a

cp app.xml ro.xml && chmod 444 ro.xml && cp ro.xml ro.xml.before
refused "read-only file" 3 "vevore: ro.xml: read-only file" ro.xml set ro.xml Main Width 1
refused "read-only file, convert" 3 "vevore: ro.xml: read-only file" ro.xml convert app.ini ro.xml
refused "read-only file, del" 3 "vevore: ro.xml: read-only file" ro.xml del ro.xml Main Width
expect "missing folder" 3 "" "vevore: no/such/new.xml: cannot write: no such folder" -- set no/such/new.xml S k v
if [[ $(id -u) != 0 ]]; then
    mkdir shut && cp app.xml shut/app.xml && cp app.xml shut.before && chmod 555 shut
    expect "folder without write permission" 3 "" "vevore: shut/app.xml: cannot write: permission denied" -- set shut/app.xml Main Width 1
    unchanged "folder without write permission" shut/app.xml shut.before
    chmod 755 shut
fi

# --- del --------------------------------------------------------------------------
expect "del a key" 0 "" "" -- del app.ini main TITLE
expect "del a section" 0 "" "" -- del app.ini PATHS
same_file "INI after del" app.ini $'[Main]\r\nWidth=1024\r\n\r\n[Extra]\r\nkey=a "b" & c\r\n'
refused "del missing key" 1 'vevore: app.xml: no key "nope" in [Main]' app.xml del app.xml Main nope
refused "del empty key name" 1 'vevore: app.xml: no key "" in [Main]' app.xml del app.xml Main ""
refused "del missing section" 1 "vevore: app.xml: no section [Nope]" app.xml del app.xml Nope
refused "del read-only section" 1 "vevore: app.xml: section [Lock] is read-only" app.xml del app.xml Lock
refused "del read-only key" 1 'vevore: app.xml: key "fixed" in [Keys] is read-only' app.xml del app.xml Keys fixed
refused "del section with read-only key" 1 "vevore: app.xml: section [Keys] holds read-only keys" app.xml del app.xml Keys
expect "del on a missing file" 3 "" "vevore: gone.ini: no such file" -- del gone.ini Main
[[ ! -e gone.ini ]] || fail "del created a file"
expect "del the last key" 0 "" "" -- del new.INI Main Width
same_file "INI without keys" new.INI ""
expect "del in UTF-16 XML" 0 "" "" -- del utf16.xml Main Width
starts_with_bom "UTF-16 XML kept by del" utf16.xml

# --- standard input to standard output ---------------------------------------------
expect "set on standard input" 0 $'[Main]\r\nWidth=1\r\nTitle=A & B\r\n\r\n[Paths]\r\nhome=/home/u\r\n' "" \
    -- set - Main Width 1 <orig.ini
run set - Main Width 9 <orig.xml
[[ $RC == 0 && $OUT == "$XML_HEAD"*'<key name="Width" value="9"'* ]] || fail "set on XML standard input: $OUT"
expect "del on standard input" 0 $'[Main]\r\nWidth=800\r\nTitle=A & B\r\n' "" -- del - Paths <orig.ini
[[ -z $(ls -A "$TMPDIR") ]] || fail "temporary files left: $(ls -A "$TMPDIR")"

finish
