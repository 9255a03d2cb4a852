#!/usr/bin/env bash
# set and del: what they write, that they keep a file's form and encoding,
# that an INI file changes in the lines named and nowhere else, what they
# refuse (and that a refused file stays byte for byte), and standard input
# to standard output.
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
same_file "INI after set" app.ini $'[Main]\nWidth=1024\nTitle=A & B\n[Paths]\nhome=/home/u\n[Extra]\nkey=a "b" & c\n'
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
grep -q $'^k=x\xd6\xd0$' lead.ini || fail "936 bytes of the character not stored"
expect "read back in 936" 0 $'x中\n' "" -- --codepage 936 get lead.ini Main k
expect "no file made by a refused set" 2 "" "*" -- set refused.xml Main k ""
[[ ! -e refused.xml ]] || fail "refused set created a file"

# An XML profile that was not read whole is not rewritten, unless forced.
printf '<profile><section name="a"><key name="x" value="1"/></section><section name="A"><key name="y" value="2"/></section></profile>' >dup.xml
cp dup.xml dup.xml.before
refused "repeated section" 1 "vevore: dup.xml: a section name repeats; reading stopped there, after 1 section(s); not rewriting it (see vevore check; --force rewrites it)" dup.xml set dup.xml a z 1
expect "--force rewrites" 0 "" "" -- set dup.xml a z 1 --force
expect "forced result" 0 $'x=1\nz=1\n' "" -- list dup.xml a
# Nor one whose load reads nothing after some line (a comment holding ">"
# here), which a load counts nowhere: every edit refuses it, the value that
# could change in place too. convert writes nothing.
printf '<profile>\n<section name="a"><key name="x" value="1"/></section>\n<!-- 1 > 0 -->\n<section name="b"><key name="y" value="2"/></section>\n</profile>\n' >stop.xml
cp stop.xml stop.xml.before
STOPPED="vevore: stop.xml: a load reads no section or key after line 3, though the file goes on"
for args in "set stop.xml a x 3" "set stop.xml a z 3" "set stop.xml b y 3" "del stop.xml a x"; do
    refused "stops early: $args" 1 "$STOPPED; not rewriting it (see vevore check; --force rewrites it)" stop.xml $args
done
expect "stops early: set on standard input" 1 "" "${STOPPED/stop.xml/-}; not rewriting it (see vevore check; --force rewrites it)" -- set - a x 3 <stop.xml
refused "stops early: convert" 1 "$STOPPED; nothing written (see vevore check; --force converts what it reads)" stop.xml convert stop.xml stop.ini
[[ ! -e stop.ini ]] || fail "stops early: convert wrote stop.ini"
expect "stops early: convert --force" 0 "" "vevore: stop.xml: warning: a load reads no section or key after line 3, though the file goes on" \
    -- convert stop.xml stop.ini --force
same_file "stops early: what convert --force read" stop.ini $'[a]\r\nx=1\r\n'
# An end tag too many after such a place brings a load back: it reads the
# sections after it, but still not what stood inside. A rewrite would drop
# section a.
printf '<profile>\n<section name="a">\n<!-- 1 > 0 -->\n<key name="x" value="1"/>\n</section>\n</section>\n<section name="b"><key name="y" value="2"/></section>\n</profile>\n' >resumed.xml
cp resumed.xml resumed.xml.before
refused "reads on after a stop" 1 "vevore: resumed.xml: a load reads no section or key from line 3 to line 7, though the file holds some there; not rewriting it (see vevore check; --force rewrites it)" resumed.xml set resumed.xml b z 3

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
same_file "INI after del" app.ini $'[Main]\nWidth=1024\n[Extra]\nkey=a "b" & c\n'
refused "del missing key" 1 'vevore: app.xml: no key "nope" in [Main]' app.xml del app.xml Main nope
refused "del empty key name" 1 'vevore: app.xml: no key "" in [Main]' app.xml del app.xml Main ""
refused "del missing section" 1 "vevore: app.xml: no section [Nope]" app.xml del app.xml Nope
refused "del read-only section" 1 "vevore: app.xml: section [Lock] is read-only" app.xml del app.xml Lock
refused "del read-only key" 1 'vevore: app.xml: key "fixed" in [Keys] is read-only' app.xml del app.xml Keys fixed
refused "del section with read-only key" 1 "vevore: app.xml: section [Keys] holds read-only keys" app.xml del app.xml Keys
expect "del on a missing file" 3 "" "vevore: gone.ini: no such file" -- del gone.ini Main
[[ ! -e gone.ini ]] || fail "del created a file"
expect "del the last key" 0 "" "" -- del new.INI Main Width
same_file "INI without keys" new.INI $'[Main]\r\n'
expect "del in UTF-16 XML" 0 "" "" -- del utf16.xml Main Width
starts_with_bom "UTF-16 XML kept by del" utf16.xml

# --- INI files: the lines named change, every other byte stays ---------------------
# Fixtures as found in the wild: comments, blank lines, spacing around "=",
# empty values, indented keys, "#" lines, keys before the first section, LF,
# CR LF and mixed line ends, a last line without one, marks, a legacy code page.
printf '%s\n' '[PHP]' ';;;;;;;;;;;;;;;;;;;' '; About php.ini   ;' ';;;;;;;;;;;;;;;;;;;' \
    'engine = On' 'short_open_tag = Off' '' '; Maximum execution time of each script' \
    'max_execution_time = 30' 'error_log =' 'include_path = ".:/usr/share/php"' '' \
    '[Session]' 'session.save_handler = files' 'session.name = PHPSESSID' >php.ini
printf '%s\n' '# This is the main Samba configuration file.' '#' \
    '#======================= Global Settings =======================' '[global]' \
    '   workgroup = WORKGROUP' '#   wins server = w.x.y.z' '   server string = %h server' \
    '   log file = /var/log/samba/log.%m' '' '[printers]' '   comment = All Printers' \
    '   browseable = no' >smb.conf
printf 'name=top\r\n; before any section\r\n[S]\r\nk=1\r\n[]\r\nk=hidden\r\n[S]\r\nj=2' >top.ini
printf '[A]\r\na=1\nb=2\r\n[B]\nc=3\n' >mixed.ini
printf '\xef\xbb\xbf[Main]\nname=Grüße\ncity = Köln\n' >bom.ini
TEXT16=$'[Main]\r\nname=Grüße\r\n; 中文 comment\r\ncity = Köln\r\n'
{ printf '\xff\xfe'; printf '%s' "$TEXT16" | iconv -f UTF-8 -t UTF-16LE; } >le.ini
{ printf '\xfe\xff'; printf '%s' "$TEXT16" | iconv -f UTF-8 -t UTF-16BE; } >be.ini
# 936: 中文 is D6D0 CEC4, 值 D6B5, 新 D0C2; the lead byte 83 takes the line
# break after it, so "x=1" belongs to the value of "joined".
printf '[\xd6\xd0\xce\xc4]\nkey=\xd6\xb5\njoined=\x83\nx=1\n' >gbk.ini

# edit_case NAME FIXTURE EXPECTED_DIFF ARGS...: runs the tool on a copy of
# FIXTURE (FILE in ARGS names it); the copy must differ from FIXTURE exactly
# as EXPECTED_DIFF says (diff's output, CR shown as ^M). UTF-16 files keep
# their mark and are compared as text.
edit_case() {
    local name=$1 fixture=$2 want=$3 copy="edited.${2##*.}" arg got
    shift 3
    cp "$fixture" "$copy"
    local args=()
    for arg in "$@"; do args+=("${arg/#FILE/$copy}"); done
    run "${args[@]}"
    [[ $RC == 0 && -z $ERR ]] || fail "$name: exit $RC, stderr [$ERR]"
    if [[ $(head -c2 "$fixture" | od -An -tx1 | tr -d ' ') == @(fffe|feff) ]]; then
        cmp -s -n 2 "$fixture" "$copy" || fail "$name: byte order mark changed"
        got=$(diff <(iconv -f UTF-16 -t UTF-8 "$fixture") <(iconv -f UTF-16 -t UTF-8 "$copy"))
    else
        got=$(diff "$fixture" "$copy")
    fi
    got=${got//$'\r'/^M}
    [[ $got == "$want" ]] || fail "$name: the change was [$got], wanted [$want]"
}
NO_EOL='\ No newline at end of file'
while IFS='|' read -r name fixture want args; do
    eval "edit_case \"\$name\" \"\$fixture\" \"\$(printf '%b' \"\$want\")\" $args"
done <<'CASES'
value in place|php.ini|9c9\n< max_execution_time = 30\n---\n> max_execution_time = 60|set FILE PHP max_execution_time 60
an empty value filled, names in any case|php.ini|10c10\n< error_log =\n---\n> error_log = /var/log/php.log|set FILE php ERROR_LOG /var/log/php.log
new key after the last entry, laid out alike|php.ini|11a12\n> memory_limit = 128M|set FILE PHP memory_limit 128M
an empty value set|php.ini|15c15\n< session.name = PHPSESSID\n---\n> session.name = |set FILE Session session.name ''
new section at the end|php.ini|15a16,17\n> [Date]\n> date.timezone=UTC|set FILE Date date.timezone UTC
del a key|php.ini|6d5\n< short_open_tag = Off|del FILE PHP short_open_tag
del a section|php.ini|13,15d12\n< [Session]\n< session.save_handler = files\n< session.name = PHPSESSID|del FILE Session
indented key|smb.conf|5c5\n<    workgroup = WORKGROUP\n---\n>    workgroup = HOME|set FILE global workgroup HOME
new indented key|smb.conf|8a9\n>    security = user|set FILE global security user
"#" line with "=" is a key|smb.conf|6c6\n< #   wins server = w.x.y.z\n---\n> #   wins server = 10.0.0.1|set FILE global '#   wins server' 10.0.0.1
del an indented key|smb.conf|7d6\n<    server string = %h server|del FILE global 'server string'
del the last section|smb.conf|10,12d9\n< [printers]\n<    comment = All Printers\n<    browseable = no|del FILE printers
CR LF kept|top.ini|4c4\n< k=1^M\n---\n> k=5^M|set FILE S k 5
a last line gets its break|top.ini|8c8,9\n< j=2\n\\ No newline at end of file\n---\n> j=2^M\n> n=3^M|set FILE s n 3
keys outside sections stay|top.ini|4d3\n< k=1^M|del FILE S k
del every block of a section|top.ini|3,4d2\n< [S]^M\n< k=1^M\n7,8d4\n< [S]^M\n< j=2\n\\ No newline at end of file|del FILE S
the break of the line before|mixed.ini|3a4\n> z=9^M|set FILE A z 9
the break of the line before, LF|mixed.ini|5a6\n> d=4|set FILE B d 4
new section in the commonest break|mixed.ini|5a6,7\n> [C]\n> e=5|set FILE C e 5
UTF-8 mark kept|bom.ini|3c3\n< city = Köln\n---\n> city = München|set FILE main city München
UTF-8 mark, new section|bom.ini|3a4,5\n> [Other]\n> k=v|set FILE Other k v
UTF-16LE value|le.ini|4c4\n< city = Köln^M\n---\n> city = München^M|set FILE Main city München
UTF-16LE del|le.ini|2d1\n< name=Grüße^M|del FILE main NAME
UTF-16BE new key, laid out alike|be.ini|4a5\n> new = 值^M|set FILE Main new 值
UTF-16BE in code page 1252, a line it lacks kept|be.ini|2c2\n< name=Grüße^M\n---\n> name=Gruß^M|--codepage 1252 set FILE Main name Gruß
936 value|gbk.ini|2c2\n< key=\xd6\xb5\n---\n> key=\xd0\xc2|--codepage 936 set FILE 中文 key 新
936 joined line: x is no key|gbk.ini|4a5\n> x=2|--codepage 936 set FILE 中文 x 2
936 joined line goes whole|gbk.ini|3,4d2\n< joined=\x83\n< x=1|--codepage 936 del FILE 中文 joined
CASES

# What the edits still refuse; the file stays as it was.
printf '[S]\nw=\x83' >lone.ini && cp lone.ini lone.ini.before
refused "936: no line after a last lone lead byte" 1 "vevore: lone.ini: the file ends in a lead byte without its trail byte, which a line added after it would pair with; not adding one" lone.ini --codepage 936 set lone.ini S k v
{ printf '\xff\xfe'; printf '[S]\r\n' | iconv -f UTF-8 -t UTF-16LE; printf 'x'; } >odd.ini && cp odd.ini odd.ini.before
refused "UTF-16 of an odd length" 3 "vevore: odd.ini: UTF-16 text of an odd number of bytes; not editing it" odd.ini set odd.ini S k v
cp php.ini php.ini.before
refused "del a missing INI key" 1 'vevore: php.ini: no key "nope" in [PHP]' php.ini del php.ini php nope
refused "del a missing INI section" 1 "vevore: php.ini: no section [Nope]" php.ini del php.ini Nope
expect "--force is accepted for INI, and changes nothing" 0 "" "" -- set php.ini PHP engine On --force
unchanged "--force on INI" php.ini php.ini.before
# get after set reads the new value, and every other key as before.
cp php.ini php2.ini
run list php2.ini PHP
before=$OUT
expect "set in place" 0 "" "" -- set php2.ini PHP max_execution_time 5
expect "get after set" 0 $'5\n' "" -- get php2.ini PHP max_execution_time
run list php2.ini PHP
[[ $OUT == "${before/max_execution_time=30/max_execution_time=5}" ]] || fail "list after set: [$OUT]"

# --- standard input to standard output ---------------------------------------------
expect "set on standard input" 0 $'[Main]\nWidth=1\nTitle=A & B\n[Paths]\nhome=/home/u\n' "" \
    -- set - Main Width 1 <orig.ini
run set - Main Width 9 <orig.xml
[[ $RC == 0 && $OUT == "$XML_HEAD"*'<key name="Width" value="9"'* ]] || fail "set on XML standard input: $OUT"
expect "del on standard input" 0 $'[Main]\nWidth=800\nTitle=A & B\n' "" -- del - Paths <orig.ini
[[ -z $(ls -A "$TMPDIR") ]] || fail "temporary files left: $(ls -A "$TMPDIR")"


# --- set on an XML profile: an existing key's value changes in place -------------
# A hand-written profile keeps its layout, comments and attribute order; the
# value is escaped as a save escapes it. A new key, --readonly, a read-only or
# repeated entry, or UTF-16 go through a load and a save as before.
printf '%s\n' '<?xml version="1.0"?>' '<!-- settings of the app -->' '<profile>' \
    '  <section name="Main">' '    <key value="800"  name="Width"/> <!-- pixels -->' \
    $'\t<key name="Title" value="A &amp; B" xsflag="1"></key>' '  </section>' \
    '  <section name="Keys" ><key name="fixed" value="1" readonly="1"/><key name="q" value="x"/></section>' \
    '</profile>' >hand.xml
while IFS='|' read -r name fixture want args; do
    eval "edit_case \"\$name\" \"\$fixture\" \"\$(printf '%b' \"\$want\")\" $args"
done <<'CASES'
XML value in place, attributes in another order|hand.xml|5c5\n<     <key value="800"  name="Width"/> <!-- pixels -->\n---\n>     <key value="1024"  name="Width"/> <!-- pixels -->|set FILE main WIDTH 1024
XML value escaped as a save does|hand.xml|6c6\n< \t<key name="Title" value="A &amp; B" xsflag="1"></key>\n---\n> \t<key name="Title" value="x &lt; y &amp; &quot;z&quot;" xsflag="1"></key>|set FILE Main Title 'x < y & "z"'
XML key beside a read-only one|hand.xml|8c8\n<   <section name="Keys" ><key name="fixed" value="1" readonly="1"/><key name="q" value="x"/></section>\n---\n>   <section name="Keys" ><key name="fixed" value="1" readonly="1"/><key name="q" value="y"/></section>|set FILE Keys Q y
XML written by a save|orig.xml|4c4\n< \t\t<key name="Width" value="800" xsflag="0" sjflag="0"/>^M\n---\n> \t\t<key name="Width" value="5" xsflag="0" sjflag="0"/>^M|set FILE Main Width 5
CASES
for case in "new key|set FILE Main Height 2" "--readonly|set FILE Main Width 2 --readonly"; do
    IFS='|' read -r name args <<<"$case"
    cp hand.xml edited.xml
    expect "XML $name: saved whole" 0 "" "" -- ${args//FILE/edited.xml}
    [[ $(head -c 38 edited.xml) == '<?xml version="1.0" encoding="UTF-8"?>' ]] || fail "XML $name: not saved whole"
done
cp hand.xml hand.xml.before
refused "XML read-only key, in place or not" 1 'vevore: hand.xml: key "fixed" in [Keys] is read-only' hand.xml set hand.xml keys FIXED 2
printf '<profile><section name="a"><key name="x" value="1"/><key name="X" value="2"/></section></profile>' >dupkey.xml
cp dupkey.xml dupkey.xml.before
refused "XML repeated key" 1 "vevore: dupkey.xml: 1 repeated key(s) skipped; not rewriting it (see vevore check; --force rewrites it)" dupkey.xml set dupkey.xml a x 3

finish
