# Shared by the tool's shell tests: runs the tool in a scratch folder as a
# user would and compares what it printed, its exit code and the files it
# left. Source it with the tool's path as $1.
set -u

VEVORE=$(realpath "${1:?usage: $0 PATH_TO_VEVORE}")
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
# The tool's own temporary files go here, so a test can see that none stay.
export TMPDIR=$WORK/tmp
mkdir "$TMPDIR"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run [<INPUT] ARGS...: runs the tool; sets RC, OUT (stdout) and ERR (stderr).
# Standard input comes from the caller (redirect the call itself).
run() {
    "$VEVORE" "$@" >"$WORK/.out" 2>"$WORK/.err"
    RC=$?
    OUT=$(cat "$WORK/.out"; echo .)
    OUT=${OUT%.}
    ERR=$(cat "$WORK/.err")
}

# expect NAME RC STDOUT STDERR -- ARGS...: runs the tool with ARGS and
# compares the exit code, standard output (exactly, with its line ends) and
# standard error (exactly); "*" skips a comparison.
expect() {
    local name=$1 rc=$2 out=$3 err=$4
    shift 4
    [[ $1 == -- ]] && shift
    run "$@"
    [[ $RC == "$rc" ]] || fail "$name: exit $RC, wanted $rc (stderr: $ERR)"
    [[ $out == "*" || $OUT == "$out" ]] || fail "$name: stdout was [$OUT], wanted [$out]"
    [[ $err == "*" || $ERR == "$err" ]] || fail "$name: stderr was [$ERR], wanted [$err]"
}

# same_file NAME FILE EXPECTED_TEXT: the file holds exactly the text.
same_file() {
    local actual
    actual=$(cat "$2"; echo .)
    [[ ${actual%.} == "$3" ]] || fail "$1: $2 holds [${actual%.}], wanted [$3]"
}

# unchanged NAME FILE COPY: the file is byte for byte its earlier copy.
unchanged() {
    cmp -s "$2" "$3" || fail "$1: $2 changed"
}

# starts_with_bom NAME FILE: the file starts with FF FE.
starts_with_bom() {
    [[ $(head -c 2 "$2" | od -An -tx1 | tr -d ' ') == fffe ]] || fail "$1: $2 has no FF FE mark"
}

finish() {
    if ((failures)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# A small INI file and the XML profile file it converts to.
write_fixtures() {
    printf '[Main]\nWidth=800\nTitle=A & B\n[Paths]\nhome=/home/u\n' >app.ini
    printf '%s\r\n' '<?xml version="1.0" encoding="UTF-8"?>' '<profile>' \
        $'\t<section name="Main">' \
        $'\t\t<key name="Width" value="800" xsflag="0" sjflag="0"/>' \
        $'\t\t<key name="Title" value="A &amp; B" xsflag="0" sjflag="0"/>' \
        $'\t</section>' \
        $'\t<section name="Lock" readonly="1">' \
        $'\t\t<key name="k" value="v" xsflag="0" sjflag="0"/>' \
        $'\t</section>' \
        $'\t<section name="Keys">' \
        $'\t\t<key name="fixed" value="1" readonly="1" xsflag="2" sjflag="-1"/>' \
        $'\t\t<key name="free" value="2" xsflag="0" sjflag="0"/>' \
        $'\t</section>' \
        '</profile>' >app.xml
}
