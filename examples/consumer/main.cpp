// A host of the installed library: it loads INI text held in memory, reads
// and writes typed values, saves and reloads the profile as an XML file, and
// routes the library's debug texts to its own output. It prints what it found;
// the exit code is 0 when every step gave what it should.
#include <cstdio>
#include <string>

#include <vevore/vevore.h>

namespace {

int g_failures = 0;

void Check(bool ok, const char* step) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", step);
    if (!ok) ++g_failures;
}

// The library sends its texts when it is unloaded, after main returns.
void PrintDebugText(const char* text) { std::printf("debug: %s\n", text); }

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
    std::fflush(stdout);
    return g_failures == 0 ? 0 : 1;
}
