// A fresh folder for one test, removed with everything in it afterwards,
// and whole-file reads and writes for the tests that check file bytes.
#ifndef VEVORE_TESTS_SCRATCH_FILES_H
#define VEVORE_TESTS_SCRATCH_FILES_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace vevore_test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device seed;
        std::mt19937_64 random(seed());
        do {
            m_path = std::filesystem::temp_directory_path() /
                     ("vevore-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The full name of a file in the folder.
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vevore_test

#endif
