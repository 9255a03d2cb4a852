// INI load and save against inih and SimpleIni on the same files.
//
// Peers measured in one run, per data set (sections x keys per section):
//   LoadIni           CXmlProfile::LoadIni of the file
//   InihRecords       inih's ini_parse of the file into std::string records
//   SimpleIniLoad     CSimpleIniA::LoadFile of the file
//   ReaderOnly        the INI reader alone over the text, storing nothing
//   LoadInitMem       CXmlProfile::LoadInitMem of the file's text
// Saving, in two variants of equal work for every peer:
//   Plain (in /dev/shm): no flush to disk
//     SaveIniPlain      the SaveIni saver with a non-durable replace (temporary
//                       file renamed over the target, nothing synced)
//     SaveIniPlainUtf16 the same writing UTF-16, in code page 932
//     SimpleIniSave     CSimpleIniA::SaveFile of a loaded document
//     OneWrite          open, one write() of the bytes SaveIni writes, close
//     FormatIniOnly     the floor: the same lines formatted from the records
//                       into a buffer sized once, nothing checked or written
//   Durable (in the temporary folder, on disk): each writes a temporary file,
//   syncs it, renames it over the target and syncs the folder
//     SaveIni           CXmlProfile::SaveIni itself
//     SimpleIniSaveDurable  CSimpleIniA::Save through a FILE of its own
//     OneWriteDurable   one write() of the bytes SaveIni writes
// Files to load live in /dev/shm where it exists, so that the load figures
// are the work of the code and not of the disk.
//
// The two halves of LoadIni, each timed with the other paused:
//   LoadIniOnly       LoadIni into a profile
//   DestroyLoadedIni  the destructor of the loaded profile
// Sizes 10x1000, 100x1000 and 1000x1000 (the *Growth runs) show the time per
// key from 10,000 to 1,000,000 keys.
//
// Counter time_per_key: seconds per key ("440n" is 440 ns); bytes_per_second:
// file bytes per second; peak_per_file (LoadIni, InihRecords): the peak heap
// of one load over the file size, every operator new and malloc counted.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// SimpleIni keeps the bytes as they are, like the library (no UTF-8 checks).
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION  // the templates are defined in this program
#include <SimpleIni.h>
#include <ini.h>
#include <vevore/vevore.h>

#include "formats/ini_reader.h"
#include "formats/save_file.h"

// --- Heap accounting -------------------------------------------------------------
// Only while a peak is measured, so that the timed runs pay one branch per
// allocation. Blocks count at their usable size; a block counted in and
// freed outside a measurement (or the reverse) is harmless, as each
// measurement starts from the level it finds.

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_heapNow{0};
std::atomic<std::int64_t> g_heapPeak{0};

void CountIn(void* block) {
    if (block == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
    const auto usable = static_cast<std::int64_t>(malloc_usable_size(block));
    const std::int64_t now = g_heapNow.fetch_add(usable) + usable;
    std::int64_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
}

void CountOut(void* block) {
    if (block == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
    g_heapNow.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)));
}

void* Allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    CountIn(block);
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (block == nullptr) throw std::bad_alloc();
    CountIn(block);
    return block;
}

// Kept out of line: inlined into operator delete, the free() would look
// mismatched with the operator new of the caller to the compiler.
__attribute__((noinline)) void Free(void* block) {
    CountOut(block);
    std::free(block);
}

// Peak heap in bytes of one step, over what was in use when it began.
template <class Step>
std::int64_t PeakHeapOf(Step step) {
    g_heapNow.store(0);
    g_heapPeak.store(0);
    g_counting.store(true);
    step();
    g_counting.store(false);
    return g_heapPeak.load();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, std::align_val_t) noexcept { Free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Free(block); }

namespace {

struct Shape {
    int sections;
    int keysPerSection;
    long keys() const { return static_cast<long>(sections) * keysPerSection; }
};

std::filesystem::path BenchFolder() {
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    const auto folder = base / ("vevore-ini-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = BenchFolder();
    return folder;
}

// A folder on the disk, where a sync is real work.
const std::filesystem::path& DiskFolder() {
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("vevore-ini-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// What a durable replace adds around writing the temporary file: the sync
// of the file, the rename over the target and the sync of the folder.
void CommitDurably(int fd, const std::string& temporary, const std::string& target) {
    if (fsync(fd) != 0 || close(fd) != 0) std::abort();
    if (std::rename(temporary.c_str(), target.c_str()) != 0) std::abort();
    const int folder = open(std::filesystem::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0) std::abort();
    fsync(folder);
    close(folder);
}

std::string TextOf(const Shape& shape) {
    std::string text;
    for (int s = 0; s < shape.sections; ++s) {
        text += (s == 0 ? "[Section" : "\r\n[Section") + std::to_string(s) + "]\r\n";
        for (int k = 0; k < shape.keysPerSection; ++k) {
            text += "key" + std::to_string(k) + "=value " + std::to_string(s * 7 + k) + "\r\n";
        }
    }
    return text;
}

// The file of a shape, written once per shape.
std::string FileOf(const Shape& shape) {
    const auto path = Folder() / ("in-" + std::to_string(shape.sections) + "x" +
                                  std::to_string(shape.keysPerSection) + ".ini");
    if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << TextOf(shape);
    return path.string();
}

Shape ShapeOf(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

void Report(benchmark::State& state, const Shape& shape, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    // Printed as seconds per key with an SI prefix: "440n" is 440 ns.
    state.counters["time_per_key"] = benchmark::Counter(
        static_cast<double>(shape.keys()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ReportPeak(benchmark::State& state, std::int64_t peak, const std::string& path) {
    state.counters["peak_per_file"] =
        static_cast<double>(peak) / static_cast<double>(std::filesystem::file_size(path));
}

void LoadIni(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string path = FileOf(shape);
    for (auto _ : state) {
        CXmlProfile profile;
        benchmark::DoNotOptimize(profile.LoadIni(path.c_str(), CXmlProfile::ENCODING_ANSI));
    }
    Report(state, shape, std::filesystem::file_size(path));
    ReportPeak(state, PeakHeapOf([&] {
                   CXmlProfile profile;
                   profile.LoadIni(path.c_str(), CXmlProfile::ENCODING_ANSI);
               }),
               path);
}

void LoadIniOnly(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string path = FileOf(shape);
    for (auto _ : state) {
        auto* profile = new CXmlProfile;
        benchmark::DoNotOptimize(profile->LoadIni(path.c_str(), CXmlProfile::ENCODING_ANSI));
        state.PauseTiming();
        delete profile;
        state.ResumeTiming();
    }
    Report(state, shape, std::filesystem::file_size(path));
}

void DestroyLoadedIni(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string path = FileOf(shape);
    for (auto _ : state) {
        state.PauseTiming();
        auto* profile = new CXmlProfile;
        profile->LoadIni(path.c_str(), CXmlProfile::ENCODING_ANSI);
        state.ResumeTiming();
        delete profile;
    }
    Report(state, shape, std::filesystem::file_size(path));
}

struct Record {
    std::string section, name, value;
};

int CollectRecord(void* user, const char* section, const char* name, const char* value) {
    static_cast<std::vector<Record>*>(user)->push_back({section, name, value});
    return 1;
}

void InihRecords(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string path = FileOf(shape);
    for (auto _ : state) {
        std::vector<Record> records;
        benchmark::DoNotOptimize(ini_parse(path.c_str(), CollectRecord, &records));
        if (records.size() != static_cast<std::size_t>(shape.keys())) state.SkipWithError("inih lost keys");
    }
    Report(state, shape, std::filesystem::file_size(path));
    ReportPeak(state, PeakHeapOf([&] {
                   std::vector<Record> records;
                   ini_parse(path.c_str(), CollectRecord, &records);
               }),
               path);
}

void SimpleIniLoad(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string path = FileOf(shape);
    for (auto _ : state) {
        CSimpleIniA ini;
        benchmark::DoNotOptimize(ini.LoadFile(path.c_str()));
    }
    Report(state, shape, std::filesystem::file_size(path));
}

// The reader alone, counting entries: what parsing costs without storing.
class CountingVisitor : public vevore::IniVisitor {
public:
    void OnSection(std::string_view) override { ++sections; }
    void OnEntry(std::string_view, std::string_view value) override { bytes += value.size(); }
    std::size_t sections = 0, bytes = 0;
};

void ReaderOnly(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string text = TextOf(shape);
    for (auto _ : state) {
        CountingVisitor visitor;
        vevore::ReadIni(text, visitor);
        benchmark::DoNotOptimize(visitor.bytes);
    }
    Report(state, shape, text.size());
}

void LoadInitMem(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string text = TextOf(shape);
    for (auto _ : state) {
        CXmlProfile profile;
        benchmark::DoNotOptimize(profile.LoadInitMem(text));
    }
    Report(state, shape, text.size());
}

void SaveIniPlain(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    CXmlProfile profile;
    profile.LoadIni(FileOf(shape).c_str(), CXmlProfile::ENCODING_ANSI);
    const std::string out = (Folder() / "out-vevore.ini").string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            vevore::SaveIniFile(profile, out.c_str(), CXmlProfile::ENCODING_ANSI, false));
    }
    Report(state, shape, std::filesystem::file_size(out));
}

// SaveIniPlain writing UTF-16 in code page 932, where the UTF-16 checks
// step through what is not ASCII (the texts here are ASCII, as most are).
void SaveIniPlainUtf16(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    CXmlProfile profile;
    profile.LoadIni(FileOf(shape).c_str(), CXmlProfile::ENCODING_ANSI);
    const std::string out = (Folder() / "out-vevore-utf16.ini").string();
    VevOre_SetCodePage(932);
    vevore::SaveIniFile(profile, out.c_str(), CXmlProfile::ENCODING_UNICODE, false);  // tables built
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            vevore::SaveIniFile(profile, out.c_str(), CXmlProfile::ENCODING_UNICODE, false));
    }
    VevOre_SetCodePage(65001);
    Report(state, shape, std::filesystem::file_size(out));
}

// The floor of a save: the same lines formatted from the profile's records
// into a buffer sized once, with no check and no file.
char* Put(char* out, const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

void FormatIniOnly(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    CXmlProfile profile;
    profile.LoadIni(FileOf(shape).c_str(), CXmlProfile::ENCODING_ANSI);
    const std::string expected = TextOf(shape);
    std::string text(expected.size(), '\0');
    for (auto _ : state) {
        char* const begin = &text[0];
        char* out = begin;
        for (auto* section = profile.m_Sections.First(); section->m_pData != nullptr;
             section = section->m_pNext) {
            if (out != begin) out = Put(out, "\r\n");
            *out++ = '[';
            out = Put(out, section->m_pData->m_strName);
            out = Put(out, "]\r\n");
            for (auto* key = section->m_pData->m_Keys.First(); key->m_pData != nullptr;
                 key = key->m_pNext) {
                out = Put(out, key->m_pData->m_strName);
                *out++ = '=';
                out = Put(out, key->m_pData->m_strValue);
                out = Put(out, "\r\n");
            }
        }
        benchmark::DoNotOptimize(out);
    }
    if (text != expected) state.SkipWithError("formatted other bytes than SaveIni writes");
    Report(state, shape, text.size());
}

void SaveIni(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    CXmlProfile profile;
    profile.LoadIni(FileOf(shape).c_str(), CXmlProfile::ENCODING_ANSI);
    const std::string out = (DiskFolder() / "out-vevore.ini").string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.SaveIni(out.c_str(), CXmlProfile::ENCODING_ANSI));
    }
    Report(state, shape, std::filesystem::file_size(out));
}

void SimpleIniSave(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    CSimpleIniA ini;
    ini.LoadFile(FileOf(shape).c_str());
    const std::string out = (Folder() / "out-simpleini.ini").string();
    for (auto _ : state) benchmark::DoNotOptimize(ini.SaveFile(out.c_str()));
    Report(state, shape, std::filesystem::file_size(out));
}

void SimpleIniSaveDurable(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    CSimpleIniA ini;
    ini.LoadFile(FileOf(shape).c_str());
    const std::string out = (DiskFolder() / "out-simpleini.ini").string();
    const std::string temporary = out + ".tmp";
    for (auto _ : state) {
        FILE* file = std::fopen(temporary.c_str(), "wb");
        if (file == nullptr) std::abort();
        CSimpleIniA::FileWriter writer(file);
        if (ini.Save(writer) < 0 || std::fflush(file) != 0) std::abort();
        const int fd = dup(fileno(file));
        std::fclose(file);
        CommitDurably(fd, temporary, out);
    }
    Report(state, shape, std::filesystem::file_size(out));
}

void OneWrite(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string bytes = TextOf(shape);  // the bytes SaveIni writes for this shape
    const std::string out = (Folder() / "out-raw.ini").string();
    for (auto _ : state) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
        close(fd);
    }
    Report(state, shape, bytes.size());
}

void OneWriteDurable(benchmark::State& state) {
    const Shape shape = ShapeOf(state);
    const std::string bytes = TextOf(shape);
    const std::string out = (DiskFolder() / "out-raw.ini").string();
    const std::string temporary = out + ".tmp";
    for (auto _ : state) {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
        CommitDurably(fd, temporary, out);
    }
    Report(state, shape, bytes.size());
}

void Shapes(benchmark::internal::Benchmark* bench) {
    bench->Args({10, 10})->Args({10, 1000})->Args({100, 1000})->Args({1, 100000});
    bench->Unit(benchmark::kMicrosecond);
}

// Time per key from 10,000 to 1,000,000 keys.
void Growth(benchmark::internal::Benchmark* bench) {
    bench->Args({10, 1000})->Args({100, 1000})->Args({1000, 1000})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(LoadIni)->Apply(Shapes);
BENCHMARK(InihRecords)->Apply(Shapes);
BENCHMARK(SimpleIniLoad)->Apply(Shapes);
BENCHMARK(ReaderOnly)->Apply(Shapes);
BENCHMARK(LoadInitMem)->Args({10, 10})->Args({100, 1000})->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveIniPlain)->Apply(Shapes);
BENCHMARK(SaveIniPlainUtf16)->Apply(Shapes);
BENCHMARK(SimpleIniSave)->Apply(Shapes);
BENCHMARK(OneWrite)->Apply(Shapes);
BENCHMARK(FormatIniOnly)->Apply(Shapes);
BENCHMARK(SaveIni)->Apply(Shapes);
BENCHMARK(SimpleIniSaveDurable)->Apply(Shapes);
BENCHMARK(OneWriteDurable)->Apply(Shapes);
BENCHMARK(LoadIniOnly)->Args({10, 1000})->Args({100, 1000})->Args({1, 100000})->Unit(benchmark::kMicrosecond);
BENCHMARK(DestroyLoadedIni)->Args({10, 1000})->Args({100, 1000})->Args({1, 100000})->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadIni)->Name("LoadIniGrowth")->Apply(Growth);
BENCHMARK(InihRecords)->Name("InihRecordsGrowth")->Apply(Growth);
BENCHMARK(LoadInitMem)->Name("LoadInitMemGrowth")->Apply(Growth);
BENCHMARK(SaveIniPlain)->Name("SaveIniPlainGrowth")->Apply(Growth);
BENCHMARK(OneWrite)->Name("OneWriteGrowth")->Apply(Growth);
BENCHMARK(FormatIniOnly)->Name("FormatIniOnlyGrowth")->Apply(Growth);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    std::filesystem::remove_all(DiskFolder(), ignored);
    return 0;
}
