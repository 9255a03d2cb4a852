#!/usr/bin/env python3
"""Records how the Windows build converts every character of the double-byte
code pages and of 1252, and keeps what differs from glibc's iconv:

  tests/data/codepage/<cp>.txt            the record, the test data of
                                          tests/codepage_tables_test.cpp
  src/platform/posix/codepage_overrides.inc
                                          the same differences, compiled into
                                          the Linux build so that it gives
                                          the same bytes

The Windows side comes from tests/wine/codepage_dump.exe of a cross-built
tree (cmake/mingw-i686.cmake with -DVEVORE_BUILD_WIN32_TESTS=ON), run under
wine in a throw-away prefix; glibc's side from the iconv of the Python that
runs this. Run from the repository root:

  cmake --build WIN32_BUILD_DIR --target codepage_dump
  python3 maintainer/gen_codepage_tables.py WIN32_BUILD_DIR
or, from dumps made by hand (DIR/<cp>.txt from "codepage_dump.exe CP FILE",
and DIR/wine-version):
  python3 maintainer/gen_codepage_tables.py --dumps DIR

A "character" is what the library steps over (base/codepage.h): one byte,
or a lead byte and the byte after it. Per character, both builds convert
alike when they agree on
  to-ansi   the bytes of each UTF-16 unit (every unit but the surrogates;
            "?" when the code page lacks it), and
  to-utf16  the unit of each byte and of each lead byte with each of the
            256 bytes after it, or that it is no character (then it becomes
            "?" and the byte after it is converted on its own).
The Linux build fills its tables from iconv in the same way, a character at
a time, and applies the differences over them.

The digests cover every result, so that the test notices any change of
either side (a new glibc, a new wine) and not only the recorded ones: FNV-1a
(64 bits) over, in the dump's order, each result's length followed by its
bytes (to-ansi) or its units as little-endian pairs of bytes (to-utf16).
"""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile

CODE_PAGES = [932, 936, 949, 950, 1252]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUESTION = 0x3F


# --- glibc ------------------------------------------------------------------

class Iconv:
    """One direction of glibc's iconv, converting short strings whole."""

    def __init__(self, to_code, from_code):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        pointer = ctypes.POINTER
        self.libc.iconv.argtypes = [ctypes.c_void_p, pointer(ctypes.c_char_p),
                                    pointer(ctypes.c_size_t), pointer(ctypes.c_char_p),
                                    pointer(ctypes.c_size_t)]
        self.cd = self.libc.iconv_open(to_code.encode(), from_code.encode())
        if self.cd == ctypes.c_void_p(-1).value:
            sys.exit("iconv lacks %s or %s" % (to_code, from_code))

    def convert(self, data):
        """The converted bytes, or None when iconv rejects or cuts the input."""
        self.libc.iconv(self.cd, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        target = ctypes.create_string_buffer(16)
        in_ptr = ctypes.c_char_p(ctypes.addressof(source))
        in_left = ctypes.c_size_t(len(data))
        out_ptr = ctypes.c_char_p(ctypes.addressof(target))
        out_left = ctypes.c_size_t(16)
        result = self.libc.iconv(self.cd, ctypes.byref(in_ptr), ctypes.byref(in_left),
                                 ctypes.byref(out_ptr), ctypes.byref(out_left))
        if result == ctypes.c_size_t(-1).value or in_left.value != 0:
            return None
        return target.raw[:16 - out_left.value]


def glibc_to_ansi(encoder, unit):
    converted = encoder.convert(unit.to_bytes(2, "little"))
    return b"?" if converted is None else converted


def glibc_to_utf16(decoder, data):
    """The unit of one character (a byte, or lead and trail), or None: as
    platform/posix/codepage_table.cpp fills its tables."""
    converted = decoder.convert(data)
    if converted is None or len(converted) != 2:
        return None
    return int.from_bytes(converted, "little")


# --- The Windows build --------------------------------------------------------

def run_dumps(win32_dir, out_dir):
    dump = os.path.join(os.path.abspath(win32_dir), "codepage_dump.exe")
    if not os.path.exists(dump):
        sys.exit("no %s: build the target codepage_dump in that tree" % dump)
    run_wine = os.path.join(ROOT, "tests", "wine", "run-wine.sh")
    prefix = tempfile.mkdtemp(prefix="codepage-wine-")
    try:
        subprocess.run([run_wine, prefix, "--create"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for cp in CODE_PAGES:
            path = os.path.join(os.path.abspath(out_dir), "%d.txt" % cp)
            target = "Z:" + path.replace("/", "\\")
            subprocess.run([run_wine, prefix, dump, str(cp), target], check=True)
        version = subprocess.run(["wine", "--version"], capture_output=True, text=True)
        with open(os.path.join(out_dir, "wine-version"), "w") as f:
            f.write(version.stdout.strip())
    finally:
        subprocess.run([run_wine, prefix, "--remove"])
        shutil.rmtree(prefix, ignore_errors=True)


class Dump:
    def __init__(self, path):
        self.leads = []
        self.to_ansi = []   # (unit, bytes), in the dump's order
        self.to_utf16 = []  # (bytes, [units]), in the dump's order
        with open(path) as f:
            for line in f:
                fields = line.split()
                if fields[0] == "leads":
                    self.leads = fields[1:]
                elif fields[0] == "A":
                    data = bytes.fromhex(fields[2]) if len(fields) > 2 else b""
                    self.to_ansi.append((int(fields[1], 16), data))
                elif fields[0] == "W":
                    self.to_utf16.append((bytes.fromhex(fields[1]),
                                          [int(u, 16) for u in fields[2:]]))


def fnv1a(chunks):
    value = 0xCBF29CE484222325
    for chunk in chunks:
        for byte in chunk:
            value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return value


def digest_to_ansi(dump):
    return fnv1a(bytes([len(data)]) + data for _, data in dump.to_ansi)


def digest_to_utf16(dump):
    return fnv1a(bytes([len(units)]) + b"".join(u.to_bytes(2, "little") for u in units)
                 for _, units in dump.to_utf16)


# --- Differences ----------------------------------------------------------------

def as_number(data):
    return int.from_bytes(data, "big")


def character_unit(data, units):
    """The unit a character converts to alone, or None when it is none."""
    if len(units) == 1 and (units[0] != QUESTION or data == b"?"):
        return units[0]
    return None


def differences(cp, dump):
    """(to_ansi, to_utf16): lists of (key, windows, glibc) as numbers; a
    to-utf16 value of None is no character."""
    if cp not in (1252,) and dump.leads == []:
        sys.exit("%d: the system reports no lead bytes" % cp)
    name = "CP%d" % cp
    encoder = Iconv(name, "UTF-16LE")
    decoder = Iconv("UTF-16LE", name)
    to_ansi = []
    for unit, windows in dump.to_ansi:
        glibc = glibc_to_ansi(encoder, unit)
        if glibc != windows:
            to_ansi.append((unit, as_number(windows), as_number(glibc)))
    to_utf16 = []
    for data, windows_units in dump.to_utf16:
        windows = character_unit(data, windows_units)
        glibc = glibc_to_utf16(decoder, data)
        if windows != glibc:
            to_utf16.append((as_number(data), windows, glibc))
    return to_ansi, to_utf16


def runs(entries):
    """Entries whose keys and Windows values both count up by one, as
    (first, last, windows_first, glibc_first) runs; a glibc value of "?"
    (or None) stays so for the whole run, any other is counted up too."""
    result = []
    for key, windows, glibc in entries:
        if result:
            first, last, w_first, g_first = result[-1]
            step = key - first
            constant = g_first in (QUESTION, None)
            counts_up = None not in (windows, w_first) and windows == w_first + step
            if key == last + 1 and counts_up and (
                    glibc == g_first if constant else glibc == g_first + step):
                result[-1] = (first, key, w_first, g_first)
                continue
        result.append((key, key, windows, glibc))
    return result


# --- Output ---------------------------------------------------------------------

def hex_bytes(number):
    if number == QUESTION:
        return "?"
    return "%02X" % number if number < 0x100 else "%04X" % number


def unit_text(unit):
    return "-" if unit is None else "%04X" % unit


def key_bytes(number):
    return "%02X" % number if number < 0x100 else "%04X" % number


def key_text(first, last, form):
    return form(first) if first == last else form(first) + "-" + form(last)


def write_record(cp, dump, to_ansi, to_utf16, wine_version):
    lines = [
        "# Code page %d as the Windows build converts it where glibc's iconv differs;" % cp,
        "# recorded under %s" % wine_version,
        "# by maintainer/gen_codepage_tables.py: do not edit.",
        "#   to-ansi UNIT[-LAST] BYTES   UTF-16 units to the code page (\"?\": lacks it)",
        "#   to-utf16 BYTES[-LAST] UNIT  a character (byte, or lead and trail) to UTF-16",
        "#                               (\"-\": it is none)",
        "# A run counts up from its first value. Each line ends with glibc's value for",
        "# the first of the run. The digests cover every character, recorded or not.",
        "leads %s" % " ".join(dump.leads),
        "digest to-ansi %016x" % digest_to_ansi(dump),
        "digest to-utf16 %016x" % digest_to_utf16(dump),
    ]
    for first, last, windows, glibc in runs(to_ansi):
        lines.append("to-ansi %s %s glibc %s" % (key_text(first, last, lambda k: "%04X" % k),
                                                hex_bytes(windows), hex_bytes(glibc)))
    for first, last, windows, glibc in runs(to_utf16):
        lines.append("to-utf16 %s %s glibc %s" % (key_text(first, last, key_bytes),
                                                 unit_text(windows), unit_text(glibc)))
    folder = os.path.join(ROOT, "tests", "data", "codepage")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "%d.txt" % cp), "w") as f:
        f.write("\n".join(lines) + "\n")


def write_overrides(tables, wine_version):
    out = [
        "// Generated by maintainer/gen_codepage_tables.py from the Windows build run",
        "// under %s;" % wine_version,
        "// the record is tests/data/codepage/. Do not edit by hand.",
        "//",
        "// Where the Windows build converts a character otherwise than glibc's",
        "// iconv, as runs sorted by code page, direction and key: the keys",
        "// first..last map to to, to + 1, ... A key or value in the code page's",
        "// bytes is one byte, or lead << 8 | trail.",
        "//   kToAnsi:  UTF-16 unit to bytes (0x3F: \"?\", the code page lacks it)",
        "//   kToUtf16: character to its UTF-16 unit (0xFFFF: it is none)",
    ]
    for cp, (to_ansi, to_utf16) in tables:
        if not to_ansi and not to_utf16:
            out.append("// Code page %d: none." % cp)
    out.append("static constexpr OverrideRun kOverrideRuns[] = {")
    for cp, (to_ansi, to_utf16) in tables:
        for direction, rows in (("kToAnsi", runs(to_ansi)), ("kToUtf16", runs(to_utf16))):
            for first, last, windows, _ in rows:
                value = 0xFFFF if windows is None else windows
                out.append("    {%d, %s, 0x%04X, 0x%04X, 0x%04X}," %
                           (cp, direction, first, last, value))
    out.append("};")
    path = os.path.join(ROOT, "src", "platform", "posix", "codepage_overrides.inc")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main(argv):
    if len(argv) == 3 and argv[1] == "--dumps":
        write_tables(argv[2])
    elif len(argv) == 2:
        dumps = tempfile.mkdtemp(prefix="codepage-dumps-")
        try:
            run_dumps(argv[1], dumps)
            write_tables(dumps)
        finally:
            shutil.rmtree(dumps, ignore_errors=True)
    else:
        sys.exit(__doc__)


def write_tables(dumps):
    with open(os.path.join(dumps, "wine-version")) as f:
        wine_version = f.read().strip()
    tables = []
    for cp in CODE_PAGES:
        dump = Dump(os.path.join(dumps, "%d.txt" % cp))
        to_ansi, to_utf16 = differences(cp, dump)
        write_record(cp, dump, to_ansi, to_utf16, wine_version)
        tables.append((cp, (to_ansi, to_utf16)))
        print("%d: %d to-ansi and %d to-utf16 differences" % (cp, len(to_ansi), len(to_utf16)))
    write_overrides(tables, wine_version)


if __name__ == "__main__":
    main(sys.argv)
