#!/usr/bin/env bash
# The command line itself: help, usage errors (exit 2, one line), the code
# page option, and the bundled examples staying in step with the tool.
source "$(dirname "$0")/lib.sh"
write_fixtures

run --help
help=$OUT
[[ $RC == 0 && $help == *"Usage: vevore"* && $help == *"Exit codes: 0 done"* ]] || fail "--help: $RC [$help]"
for command in get list set del convert check; do
    [[ $help == *"  $command "* ]] || fail "--help does not list $command"
    run "$command" --help
    [[ $RC == 0 && $OUT == *"Usage: vevore $command"* && -z $ERR ]] || fail "$command --help: $RC [$OUT] [$ERR]"
done

# Every usage error: exit 2, one line on standard error, nothing on standard output.
while IFS='|' read -r name args; do
    read -ra argv <<<"$args"
    run "${argv[@]}"
    [[ $RC == 2 ]] || fail "$name: exit $RC"
    [[ -z $OUT ]] || fail "$name: printed [$OUT]"
    [[ $ERR == vevore:* && $ERR != *$'\n'* ]] || fail "$name: stderr [$ERR]"
done <<'CASES'
no command|
unknown command|frobnicate app.ini
unknown command after an option|--codepage 936 bogus app.ini
missing arguments|get app.ini Main
too many arguments|get app.ini Main Width extra
unknown option|get app.ini Main Width --bogus
bad input format|--format json get app.ini Main Width
unsupported code page|--codepage 7 get app.ini Main Width
code page not a number|--codepage utf8 get app.ini Main Width
CASES
expect "--version" 0 "vevore $(sed -n 's/^project(vevore VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")"$'\n' "" -- --version
expect "unknown command message" 2 "" "vevore: unknown command 'bogus'" -- bogus app.ini
expect "unsupported code page message" 2 "" "vevore: unsupported code page 7" -- --codepage 7 list app.ini

# The code page decides character boundaries: in 936 the "]" after a lead
# byte is its trail, so the header reads as another name. Names are typed,
# and printed, in the locale's character set (the C locale counts as UTF-8).
printf '[S\x81]]\nk=v\n' >gbk.ini
expect "936 keeps a lead byte with its trail" 0 $'S乚\n' "" -- --codepage 936 list gbk.ini
expect "a byte that is no UTF-8 shows as U+FFFD" 0 $'S\xef\xbf\xbd]\n' "" -- list gbk.ini
expect "a name typed in UTF-8, read in 936" 0 $'v\n' "" -- --codepage 936 get gbk.ini 'S乚' k
expect "code page after the command" 0 $'v\n' "" -- get gbk.ini 'S乚' k --codepage 936
LC_ALL=C expect "the C locale counts as UTF-8" 0 $'v\n' "" -- get gbk.ini 'S乚' k --codepage 936

# Values go the same way: typed in UTF-8, stored in the code page, printed
# in UTF-8 again; what the code page cannot show comes out as U+FFFD.
printf '[S]\nk=caf\xe9\n' >latin.ini
while IFS='|' read -r name args out; do
    read -ra argv <<<"$args"
    printf -v want "$out"
    expect "$name" 0 "$want" "" -- "${argv[@]}"
done <<'CASES'
get in 1252|--codepage 1252 get latin.ini S k|café\n
list in 1252|--codepage 1252 list latin.ini S|k=café\n
get, a byte no UTF-8|get latin.ini S k|caf\xef\xbf\xbd\n
set in 1252|--codepage 1252 set latin.ini S été œuvre|
get it back|--codepage 1252 get latin.ini S été|œuvre\n
CASES
grep -q $'^\xe9t\xe9=\x9cuvre' latin.ini || fail "1252 bytes not stored: $(od -c latin.ini)"
expect "a message quotes names in UTF-8" 1 "" 'vevore: latin.ini: no key "ça" in [S]' -- --codepage 1252 get latin.ini S ça

# The committed example XML is what the tool makes of the example INI file.
examples=$SOURCE_DIR/examples
expect "examples convert" 0 "" "" -- convert "$examples/settings.ini" fresh.xml
cmp -s fresh.xml "$examples/settings.xml" || fail "examples/settings.xml is stale: regenerate it with vevore convert"
expect "example value" 0 $'Sketch & Notes\n' "" -- get "$examples/settings.xml" Window Title

finish
