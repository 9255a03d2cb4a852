// Files of 4 GiB and more, made sparse so that they take no room on disk.
// Each load takes such a file whole or refuses it; none reads it as the
// short file that a size cut to 32 bits would make of it (4 GiB and a
// profile would be the profile alone).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include <vevore/vevore.h>

#include "platform/platform.h"
#include "tests/scratch_files.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#endif

// The address sanitizer reserves more address space than any limit a test
// could set.
#if defined(__SANITIZE_ADDRESS__)
#define VEVORE_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEVORE_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

namespace platform = vevore::platform;

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
constexpr bool kAddresses32Bits = sizeof(std::size_t) < sizeof(std::uint64_t);

const char kXmlProfile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n\t<section name=\"S\">\r\n"
    "\t\t<key name=\"K\" value=\"V\" xsflag=\"0\" sjflag=\"0\"/>\r\n\t</section>\r\n"
    "</profile>\r\n";
const char kIniProfile[] = "[S]\r\nK=V\r\n";

class ProfileProbe : public CXmlProfile {
public:
    using CXmlProfile::GetProfileFileSize;
};

// The three loads of a file.
enum class Load { kXmlProfile, kXmlParser, kIni };

int LoadFile(Load load, const std::string& path) {
    switch (load) {
        case Load::kXmlProfile: return CXmlProfile().Load(path.c_str(), CXmlProfile::ENCODING_AUTO);
        case Load::kXmlParser: return CXmlParser().Load(path.c_str(), CXmlParser::ENCODING_AUTO);
        case Load::kIni: break;
    }
    return CXmlProfile().LoadIni(path.c_str(), CXmlProfile::ENCODING_AUTO);
}

const char* NameOf(Load load) {
    switch (load) {
        case Load::kXmlProfile: return "CXmlProfile::Load";
        case Load::kXmlParser: return "CXmlParser::Load";
        case Load::kIni: break;
    }
    return "CXmlProfile::LoadIni";
}

class LargeFiles : public ::testing::Test {
protected:
    // A file of size bytes that starts with the profile of the load's form,
    // the rest a hole of zeros.
    std::string Sparse(Load load, std::uint64_t size) {
        const std::string path = folder_.File("sparse" + std::to_string(static_cast<int>(load)));
        vevore_test::WriteFileBytes(path, load == Load::kIni ? kIniProfile : kXmlProfile);
        std::filesystem::resize_file(path, size);
        return path;
    }

    vevore_test::ScratchFolder folder_;
};

TEST_F(LargeFiles, SizesComeWholeAndGetProfileFileSizeGivesNoneItCannotHold) {
    const std::string path = Sparse(Load::kXmlProfile, k4GiB + 5);
    std::uint64_t size = 0;
    const platform::FileHandle file = platform::OpenExisting(path.c_str(), &size);
    ASSERT_TRUE(platform::IsValid(file));
    EXPECT_EQ(size, k4GiB + 5);
    platform::CloseFile(file);
    EXPECT_EQ(ProfileProbe().GetProfileFileSize(path.c_str()), 0u);
}

// A 32-bit build can hold no such file: every load refuses it at once.
TEST_F(LargeFiles, A32BitBuildRefusesFilesOf4GiBAndMore) {
    if (!kAddresses32Bits) GTEST_SKIP() << "a 64-bit build reads such files";
    for (const Load load : {Load::kXmlProfile, Load::kXmlParser, Load::kIni}) {
        EXPECT_EQ(LoadFile(load, Sparse(load, k4GiB + 5)), 0) << NameOf(load);
    }
}

// ReadFileStart opens as the loads do: a 32-bit build refuses the file, a
// 64-bit build reads its start.
TEST_F(LargeFiles, ReadFileStartReadsTheStartOnlyWhereTheLoadsCouldRead) {
    const std::string path = Sparse(Load::kIni, k4GiB + 5);
    const vevore::FileRead read = vevore::ReadFileStart(path, 5);
    if (kAddresses32Bits) {
        EXPECT_EQ(read.status, vevore::FileReadStatus::kFailed);
        EXPECT_EQ(read.error, std::make_error_code(std::errc::file_too_large));
        return;
    }
    EXPECT_EQ(read.status, vevore::FileReadStatus::kRead);
    EXPECT_EQ(read.bytes, "[S]\r\n");
    EXPECT_FALSE(read.whole);
}

// Below 4 GiB, a file that a string of a 32-bit build cannot hold is
// refused as well, rather than failing the string with an exception.
TEST_F(LargeFiles, AnXmlFileLargerThanAStringCanHoldIsRefused) {
    const std::uint64_t tooLarge = std::uint64_t{std::string().max_size()} + 1;
    if (tooLarge >= k4GiB) GTEST_SKIP() << "a string of this build holds any such file";
    for (const Load load : {Load::kXmlProfile, Load::kXmlParser}) {
        EXPECT_EQ(LoadFile(load, Sparse(load, tooLarge)), 0) << NameOf(load);
    }
}

#if !defined(_WIN32) && !defined(VEVORE_TEST_ADDRESS_SANITIZER)

// The address space of this process now, in bytes.
std::uint64_t AddressSpaceInUse() {
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// What a load of path does in a child process whose address space may grow
// by little more than 256 MiB.
enum Outcome { kRefused = 20, kLoaded, kOutOfMemory, kOther, kNoLimit };

int OutcomeOfLoadWithLittleMemory(Load load, const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlim_t limit = static_cast<rlim_t>(AddressSpaceInUse() + (std::uint64_t{256} << 20));
        const struct rlimit addressSpace = {limit, limit};
        if (::setrlimit(RLIMIT_AS, &addressSpace) != 0) ::_exit(kNoLimit);
        try {
            ::_exit(LoadFile(load, path) == 0 ? kRefused : kLoaded);
        } catch (const std::bad_alloc&) {
            ::_exit(kOutOfMemory);
        } catch (...) {
            ::_exit(kOther);
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A 64-bit build reads such a file whole: with too little memory for it,
// each load runs out of memory (std::bad_alloc, as every allocation
// failure) rather than refusing the file or loading its first bytes alone.
TEST_F(LargeFiles, A64BitBuildReadsFilesOf4GiBAndMoreWhole) {
    if (kAddresses32Bits) GTEST_SKIP() << "a 32-bit build refuses such files";
    for (const Load load : {Load::kXmlProfile, Load::kXmlParser, Load::kIni}) {
        EXPECT_EQ(OutcomeOfLoadWithLittleMemory(load, Sparse(load, k4GiB + 5)), kOutOfMemory)
            << NameOf(load) << " (20 refused, 21 loaded, 23 another exception, 24 no limit)";
    }
}

#endif

}  // namespace
