// A host of the installed library: it loads INI text held in memory, reads
// and writes typed values, saves and reloads the profile as an XML file,
// edits a hand-written INI file keeping its comments, finds where an XML
// profile is damaged, and routes the library's debug texts to its own
// output. It prints what it found; the exit code is 0 when every step gave
// what it should.
#include <cstdio>
#include <string>
#include <vector>

#include <vevore/vevore.h>

namespace {

int g_failures = 0;

void Check(bool ok, const char* step) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", step);
    if (!ok) ++g_failures;
}

// The library sends its texts when it is unloaded, after main returns.
void PrintDebugText(const char* text) { std::printf("debug: %s\n", text); }

// What the vevore tool does with `set`: one key changed in a file that
// people edit by hand, every other byte kept.
void EditHandWrittenIni(const std::string& file) {
    const std::string written =
        "; Settings of the demo, edited by hand.\r\n"
        "[window]\r\n"
        "  ; in pixels\r\n"
        "width = 640\r\n"
        "\r\n"
        "# colours follow\r\n"
        "[colours]\r\n"
        "back=white\r\n";
    Check(vevore::ReplaceFileContent(file, {written}), "ReplaceFileContent");
    const vevore::FileRead read = vevore::ReadFileStart(file, 1 << 20);
    Check(read.status == vevore::FileReadStatus::kRead && read.whole && read.bytes == written,
          "ReadFileStart");
    const vevore::IniEditResult width = vevore::SetIniKey(read.bytes, "Window", "Width", "800");
    Check(width.outcome == vevore::IniEditOutcome::kDone, "SetIniKey");
    const std::string edited = vevore::ApplyIniEdit(read.bytes, width);
    const vevore::IniEditResult front = vevore::SetIniKey(edited, "colours", "front", "black");
    Check(vevore::ReplaceFileContent(file, {vevore::ApplyIniEdit(edited, front)}),
          "ReplaceFileContent again");
    const std::string expected =
        "; Settings of the demo, edited by hand.\r\n"
        "[window]\r\n"
        "  ; in pixels\r\n"
        "width = 800\r\n"
        "\r\n"
        "# colours follow\r\n"
        "[colours]\r\n"
        "back=white\r\n"
        "front=black\r\n";
    Check(vevore::ReadFileStart(file, 1 << 20).bytes == expected, "comments kept");
    CXmlProfile profile;
    Check(profile.LoadIni(file.c_str(), CXmlProfile::ENCODING_AUTO) == 1 &&
              profile.GetProfileIntA("window", "width", 0) == 800 &&
              profile.GetProfileStringA("colours", "front", "") == "black",
          "LoadIni sees the edits");
    std::remove(file.c_str());
}

// What the vevore tool does with `check`: the line after which a load of a
// damaged profile reads nothing more.
void FindDamage(const std::string& file) {
    const std::string damaged =
        "<profile>\n"
        "<section name=\"a\"><key name=\"k\" value=\"1\"/></section>\n"
        "<!-- a > in a comment -->\n"
        "<section name=\"b\"><key name=\"k\" value=\"2\"/></section>\n"
        "</profile>\n";
    Check(vevore::ReplaceFileContent(file, {damaged}), "ReplaceFileContent of the damaged file");
    CXmlProfile profile;
    const std::vector<vevore::ProfileSkip> skips =
        vevore::ListProfileSkips(profile, file, CXmlProfile::ENCODING_AUTO);
    Check(skips.size() == 1 && skips[0].kind == vevore::ProfileSkip::kStopsEarly &&
              skips[0].line == 3,
          "ListProfileSkips");
    std::remove(file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : "consumer-profile.xml";
    VevOre_SetDebugOutput(&PrintDebugText);
    VevOre_SetCachePath(".");

    CXmlProfile profile;
    Check(profile.LoadInitMem("[window]\nwidth=640\ntitle=hello\n") == 1, "LoadInitMem");
    Check(profile.GetProfileIntA("window", "width", 0) == 640, "GetProfileIntA");
    Check(profile.GetProfileStringA("window", "title", "") == "hello", "GetProfileStringA");
    Check(profile.WriteProfileInt("window", "height", 480) == 1, "WriteProfileInt");
    Check(profile.Save(file.c_str(), CXmlProfile::ENCODING_UNICODE) == 1, "Save");

    CXmlProfile reloaded;
    Check(reloaded.Load(file.c_str(), CXmlProfile::ENCODING_AUTO) == 1, "Load");
    Check(reloaded.GetNumKeys("window") == 3, "GetNumKeys");
    Check(reloaded.GetProfileIntA("window", "height", 0) == 480, "reloaded value");
    std::remove(file.c_str());

    EditHandWrittenIni(file + ".ini");
    FindDamage(file + ".damaged.xml");
    std::fflush(stdout);
    return g_failures == 0 ? 0 : 1;
}
