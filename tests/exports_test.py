#!/usr/bin/env python3
"""Checks the export list of a built library against the public interface.

    exports_test.py elf libvevore.so    (reads `nm -D --defined-only`)
    exports_test.py pe  vevore.dll      (reads the export table from `objdump -p`)

Every name below must be exported, and nothing else may be, apart from the
data entries that the toolchain adds for the exported classes (virtual
tables, type information) and, in the DLL, its import-library helpers.
Names are compared demangled, with the standard string and string view
types written std::string and std::string_view.
"""
import re
import subprocess
import sys

STRING = "std::string"
VIEW = "std::string_view"
SECTION = "CLinkedListElement<CXmlProfileSection>*"
KEY = "CLinkedListElement<CXmlProfileKey>*"
# The size parameter of the allocation members, whose type follows the target.
SIZE_T = re.compile(r"^((?:CXmlProfileKey|CXmlProfileSection)::operator (?:new|delete)"
                    r"|CRecordAllocator::(?:Allocate|AllocateNoThrow|Release)|vevore::ReadFileStart)"
                    r"\(((?:void\*, |std::string_view, )?)unsigned (?:long long|long|int)"
                    r"((?:, [^)]*)?)\)$")


def members(cls, *signatures):
    return [f"{cls}::{s}" for s in signatures]


def record_allocation_members(cls):
    """The plain, placement and nothrow forms of operator new and delete."""
    return members(cls, "operator new(size_t)", "operator delete(void*, size_t)",
                   "operator new(size_t, void*)", "operator delete(void*, void*)",
                   "operator new(size_t, std::nothrow_t const&)",
                   "operator delete(void*, std::nothrow_t const&)")


def object_members(cls, copy_source):
    """Constructor, copy constructor, assignment and destructor."""
    return members(cls, f"{cls}()", f"{cls}({copy_source})",
                   f"operator=({cls} const&)", f"~{cls}()")


EXPECTED = set(
    object_members("CXmlElement", "CXmlElement&")
    + members("CXmlElement", "GetValue(char const*) const")
    + object_members("CXmlParser", "CXmlParser&")
    + members(
        "CXmlParser",
        "GetRootElement()", "GetFirstChild(CXmlElement*)",
        "GetNextSibling(CXmlElement*)", "FindElement(CXmlElement*, char const*)",
        "FindNextElement(CXmlElement*)",
        "AddElement(CXmlElement*, char const*, char const*, char const*)",
        "DeleteContents()", "Parse(char const*)",
        f"ValidateTag({STRING} const&, {STRING}&)",
        "Generate(int)", f"CreateTag(CXmlElement*, {STRING}&)",
        "Load(char const*, CXmlParser::ENCODING)",
        "Save(char const*, CXmlParser::ENCODING)")
    + members("CXmlProfileKey",
              "CXmlProfileKey(char const*, char const*, int)",
              "CXmlProfileKey(CXmlProfileKey const&)",
              "operator=(CXmlProfileKey const&)", "~CXmlProfileKey()",
              "Init(char const*, char const*, int)")
    + object_members("CXmlProfileSectionEntry", "CXmlProfileSectionEntry const&")
    + object_members("CXmlProfileSection", "CXmlProfileSection&")
    + object_members("CXmlProfile", "CXmlProfile&")
    + members(
        "CXmlProfile",
        "DeleteContents()", "IsFileOpen()", "Validate()", "Dump()",
        "FindSection(char const*)",
        f"FindKey({SECTION}, char const*)", "FindKey(char const*, char const*)",
        "GetKey(char const*, char const*, char const*)",
        f"SetKey({SECTION}, char const*, char const*, int)",
        "SetKey(char const*, char const*, char const*, int)",
        "IsSection(char const*)", "IsKey(char const*, char const*)", "GetFirst()",
        f"GetReadOnly({SECTION})", f"SetReadOnly({SECTION}, int)",
        f"GetReadOnly({KEY})", f"SetReadOnly({KEY}, int)",
        "GetNumSections()", "GetSections(CXmlProfileSectionEntry**)",
        "GetNumKeys(char const*)", "GetKeys(char const*, CXmlProfileKey**)",
        "SetKeys(char const*, CXmlProfileKey*, unsigned int)",
        "GetProfileIntA(char const*, char const*, int)",
        "WriteProfileInt(char const*, char const*, int)",
        "GetProfileStringA(char const*, char const*, char const*)",
        "WriteProfileStringA(char const*, char const*, char const*)",
        "GetProfileBinary(char const*, char const*, unsigned char**, unsigned int*)",
        "WriteProfileBinary(char const*, char const*, unsigned char const*, unsigned int)",
        f"GetIniExLong({SECTION}, char const*, int&, int)",
        f"GetIniExULong({SECTION}, char const*, unsigned int&, unsigned int)",
        f"GetIniExBool({SECTION}, char const*, int&, int)",
        f"GetIniExString({SECTION}, char const*, char*, unsigned int, char const*)",
        "Save(char const*, CXmlProfile::ENCODING)", "Save(CXmlProfile::ENCODING)",
        "Close(int)", "Load(char const*, CXmlProfile::ENCODING)",
        f"WriteString(void*, char const*, CXmlProfile::ENCODING, int)",
        "GetProfileFileSize(char const*)",
        "LoadIni(char const*, CXmlProfile::ENCODING)",
        "SaveIni(char const*, CXmlProfile::ENCODING)",
        f"LoadInitMem({STRING})")
    + record_allocation_members("CXmlProfileKey")
    + record_allocation_members("CXmlProfileSection")
    + members("CRecordAllocator", "Allocate(size_t)", "Release(void*, size_t)",
              "AllocateNoThrow(size_t)", "ReleaseUnconstructed(void*)")
    + ["VevOre_SetCachePath", "VevOre_SetCodePage", "VevOre_SetDebugOutput"]
    # The editors, checks and file services of namespace vevore.
    + [f"vevore::ApplyIniEdit({VIEW}, vevore::IniEditResult const&)",
       f"vevore::SetIniKey({VIEW}, {VIEW}, {VIEW}, {VIEW})",
       f"vevore::DeleteIniKey({VIEW}, {VIEW}, {VIEW})",
       f"vevore::DeleteIniSection({VIEW}, {VIEW})",
       f"vevore::ListProfileSkips(CXmlProfile const&, {VIEW}, CXmlProfile::ENCODING)",
       f"vevore::FindIniSurprises({VIEW})",
       f"vevore::CountIniEntryLines({VIEW})",
       f"vevore::SpliceXmlValue(CXmlProfile&, {VIEW}, {VIEW}, {VIEW}, {VIEW})",
       f"vevore::WhyNotStorable(vevore::FileForm, {VIEW}, {VIEW}, {VIEW})",
       f"vevore::ReadFileStart({VIEW}, size_t)",
       f"vevore::ResolveSaveTarget({VIEW})",
       f"vevore::ReplaceFileContent({VIEW}, std::vector<{VIEW}, std::allocator<{VIEW} > > const&)",
       f"vevore::ReadXmlRootName({VIEW}, CXmlParser::ENCODING)"]
)

# Private helpers of exported classes: a class is exported whole, so they
# are in the export table too, though no host can call them.
PRIVATE_HELPERS = {
    "CXmlElement::LinkHolderAfter(CXmlElement const&)",
    "CXmlElement::UnlinkHolder()",
    "CXmlElement::ResetHolderCursors()",
    f"CXmlParser::ParseOwnedText({STRING}&)",
}

# What the compiler emits for a class with virtual members.
CLASS_DATA = re.compile(r"^(vtable|typeinfo|typeinfo name) for "
                        r"(CXmlElement|CXmlParser|CXmlProfile)$")


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                         text=True, check=True).stdout.splitlines()
    long_string = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"
    long_view = "std::basic_string_view<char, std::char_traits<char> >"
    # Functions that return a string carry an ABI tag in their name; size_t
    # is spelled as the target defines it.
    return [SIZE_T.sub(r"\1(\2size_t\3)", n.replace(long_string, STRING).replace(long_view, VIEW)
                       .replace("[abi:cxx11]", ""))
            for n in out]


def elf_exports(path):
    out = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True,
                         text=True, check=True).stdout
    return [line.split()[-1] for line in out.splitlines() if line.strip()]


def pe_exports(path, objdump):
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True,
                         check=True).stdout
    table = out.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) != 2:
        sys.exit(f"{path}: no export table")
    names = []
    for line in table[1].splitlines()[1:]:
        m = re.match(r"^\s+\[\s*\d+\]\s+(\S+)$", line)
        if not m:
            break
        names.append(m.group(1))
    return names


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("elf", "pe"):
        sys.exit(__doc__)
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "elf":
        raw = elf_exports(path)
    else:
        raw = pe_exports(path, sys.argv[3] if len(sys.argv) > 3 else "objdump")
    exported = set(demangle(raw))
    missing = sorted(EXPECTED - exported)
    extra = sorted(n for n in exported - EXPECTED - PRIVATE_HELPERS
                   if not CLASS_DATA.match(n))
    for name in missing:
        print(f"missing: {name}")
    for name in extra:
        print(f"not part of the interface: {name}")
    print(f"{path}: {len(exported)} exported names, {len(missing)} missing, "
          f"{len(extra)} unexpected")
    return 1 if missing or extra else 0


if __name__ == "__main__":
    sys.exit(main())
