// XML profile file load and save against pugixml on the same files.
//
// Peers measured in one run, per data set (sections x keys per section):
//   VevoreLoad        CXmlProfile::Load of the file, and the profile's
//                     destruction
//   PugiLoadWalk      pugixml load_file, then a walk into std::string records,
//                     and the destruction of both
// The two halves of VevoreLoad, each timed with the other paused:
//   VevoreLoadOnly    Load into a profile
//   VevoreDestroy     the destructor of a loaded profile
//   VevoreScanOnly    the file read, blanked and scanned with a builder that
//                     keeps nothing: the floor under Load's own work
//   VevoreLoadKeepingRepeats  VevoreLoad with m_bSkipDupKeys off: the files
//                     repeat no key, so the profile is the same, built
//                     without the key index; the gap to VevoreLoad is what
//                     the index costs
//   VevoreSave        CXmlProfile::Save (durable: data and folder synced)
//   PugiBuildSave     pugixml builds the document from records and saves it
//                     to a temporary file that is synced and renamed over the
//                     target, as Save does
// Without the flush to disk (/dev/shm), as a pair of equal work:
//   VevoreSavePlain   the Save saver with a non-durable replace (temporary
//                     file renamed over the target, nothing synced)
//   VevoreSavePlainUtf16  the same writing UTF-16, in code page 932
//   PugiBuildSavePlain  pugixml builds the document and save_file writes it
//
// Counters: time_per_key, and peak_per_file, the peak heap of one load (every
// operator new and every pugixml allocation counted) over the file size;
// tree_peak_per_file, the part of it that CXmlParser::Load alone reaches.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>
#include <vevore/vevore.h>

#include "formats/save_file.h"
#include "xml/xml_file_text.h"
#include "xml/xml_scan.h"

// --- Heap accounting -------------------------------------------------------------

namespace {

std::atomic<std::size_t> g_heapNow{0};
std::atomic<std::size_t> g_heapPeak{0};

// Blocks are counted at their usable size, which the allocator reports on
// release as well; no header shifts the sizes the program asks for.
void* CountedAllocate(std::size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr) return nullptr;
    const std::size_t usable = malloc_usable_size(block);
    const std::size_t now = g_heapNow.fetch_add(usable) + usable;
    std::size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void CountedRelease(void* block) {
    if (block == nullptr) return;
    g_heapNow.fetch_sub(malloc_usable_size(block));
    std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
    void* pointer = CountedAllocate(size == 0 ? 1 : size);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}

// The record pools take their blocks aligned; they count as well.
void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t usable = malloc_usable_size(block);
    const std::size_t now = g_heapNow.fetch_add(usable) + usable;
    std::size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size == 0 ? 1 : size);
}
void operator delete(void* pointer) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer) noexcept { CountedRelease(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedRelease(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { CountedRelease(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { CountedRelease(pointer); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAlignedOrThrow(size, alignment);
}
void operator delete(void* pointer, std::align_val_t) noexcept { CountedRelease(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    CountedRelease(pointer);
}

namespace {

// Peak heap in bytes above what was in use when the measured step began.
template <class Step>
std::size_t PeakHeapOf(Step step) {
    const std::size_t before = g_heapNow.load();
    g_heapPeak.store(before);
    step();
    return g_heapPeak.load() - before;
}

// --- Data sets -------------------------------------------------------------------------

struct KeyRecord {
    std::string name, value;
    int readOnly, xsFlag, sjFlag;
};

struct SectionRecord {
    std::string name;
    int readOnly;
    std::vector<KeyRecord> keys;
};

using Records = std::vector<SectionRecord>;

Records MakeRecords(int sections, int keysPerSection) {
    Records records(static_cast<std::size_t>(sections));
    for (int s = 0; s < sections; ++s) {
        SectionRecord& section = records[static_cast<std::size_t>(s)];
        section.name = "Section " + std::to_string(s);
        section.readOnly = s % 7 == 0;
        section.keys.reserve(static_cast<std::size_t>(keysPerSection));
        for (int k = 0; k < keysPerSection; ++k) {
            section.keys.push_back({"key" + std::to_string(k),
                                    "value of key " + std::to_string(k) + (k % 5 == 0 ? " & more" : ""),
                                    k % 11 == 0, k % 3, -(k % 4)});
        }
    }
    return records;
}

void FillProfile(CXmlProfile& profile, const Records& records) {
    for (const SectionRecord& record : records) {
        auto* section = new CXmlProfileSection();
        section->m_strName = record.name;
        section->m_bReadOnly = record.readOnly;
        profile.m_Sections.AddTail(section);
        for (const KeyRecord& k : record.keys) {
            auto* key = new CXmlProfileKey(k.name.c_str(), k.value.c_str(), k.readOnly);
            key->m_nXsFlag = k.xsFlag;
            key->m_nSjFlag = k.sjFlag;
            section->m_Keys.AddTail(key);
        }
    }
}

std::filesystem::path MakeFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / "vevore-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

const std::filesystem::path& DiskFolder() {
    static const std::filesystem::path folder = MakeFolder(std::filesystem::temp_directory_path());
    return folder;
}

const std::filesystem::path& ShmFolder() {
    static const std::filesystem::path folder = MakeFolder("/dev/shm");
    return folder;
}

struct DataSet {
    Records records;
    std::string file;       // written by CXmlProfile::Save, ANSI
    std::size_t fileSize = 0;
    std::size_t keys = 0;
};

const DataSet& GetDataSet(int sections, int keysPerSection) {
    static std::map<std::pair<int, int>, DataSet> cache;
    auto found = cache.find({sections, keysPerSection});
    if (found != cache.end()) return found->second;
    DataSet& set = cache[{sections, keysPerSection}];
    set.records = MakeRecords(sections, keysPerSection);
    set.keys = static_cast<std::size_t>(sections) * static_cast<std::size_t>(keysPerSection);
    set.file = (DiskFolder() / ("load-" + std::to_string(sections) + "x" +
                                std::to_string(keysPerSection) + ".xml"))
                   .string();
    CXmlProfile profile;
    FillProfile(profile, set.records);
    if (profile.Save(set.file.c_str(), CXmlProfile::ENCODING_ANSI) != 1) std::abort();
    set.fileSize = std::filesystem::file_size(set.file);
    return set;
}

void SetCounters(benchmark::State& state, const DataSet& set) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.fileSize));
    // Printed as seconds per key with an SI prefix: "440n" is 440 ns.
    state.counters["time_per_key"] = benchmark::Counter(
        static_cast<double>(set.keys),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// --- Loading ---------------------------------------------------------------------------

void BM_VevoreLoad(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        CXmlProfile profile;
        if (profile.Load(set.file.c_str(), CXmlProfile::ENCODING_AUTO) != 1) std::abort();
        benchmark::DoNotOptimize(profile.m_Sections.m_pHead);
    }
    SetCounters(state, set);
    const std::size_t peak = PeakHeapOf([&] {
        CXmlProfile profile;
        profile.Load(set.file.c_str(), CXmlProfile::ENCODING_AUTO);
    });
    state.counters["peak_per_file"] = static_cast<double>(peak) / static_cast<double>(set.fileSize);
    // Of which the element tree: the peak of reading the file into a parser.
    const std::size_t treePeak = PeakHeapOf([&] {
        CXmlParser parser;
        parser.Load(set.file.c_str(), CXmlParser::ENCODING_AUTO);
    });
    state.counters["tree_peak_per_file"] =
        static_cast<double>(treePeak) / static_cast<double>(set.fileSize);
}

void BM_VevoreLoadKeepingRepeats(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        CXmlProfile profile;
        profile.m_bSkipDupKeys = 0;
        if (profile.Load(set.file.c_str(), CXmlProfile::ENCODING_AUTO) != 1) std::abort();
        benchmark::DoNotOptimize(profile.m_Sections.m_pHead);
    }
    SetCounters(state, set);
}

void BM_VevoreLoadOnly(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        auto* profile = new CXmlProfile;
        if (profile->Load(set.file.c_str(), CXmlProfile::ENCODING_AUTO) != 1) std::abort();
        state.PauseTiming();
        delete profile;
        state.ResumeTiming();
    }
    SetCounters(state, set);
}

void BM_VevoreDestroy(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* profile = new CXmlProfile;
        if (profile->Load(set.file.c_str(), CXmlProfile::ENCODING_AUTO) != 1) std::abort();
        state.ResumeTiming();
        delete profile;
    }
    SetCounters(state, set);
}

// Sees every element the scan gives and keeps only a count.
struct CountingBuilder {
    static constexpr bool kKeepsText = false;
    void ReplaceText(std::string_view) {}
    void ClearText() {}
    bool NameRoot(std::string_view, std::string_view) { return true; }
    bool OpenChild(std::string_view, std::string_view attributes, std::size_t) {
        bytes += attributes.size();
        return true;
    }
    void CloseCurrent(std::string_view) {}
    std::size_t bytes = 0;
};

void BM_VevoreScanOnly(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::string text;
        if (!vevore::xml::ReadFileText(set.file.c_str(), CXmlParser::ENCODING_AUTO, text)) std::abort();
        vevore::xml::BlankLineBreaksAndTabs(text);
        CountingBuilder builder;
        vevore::xml::ScanDocument(text, builder);
        benchmark::DoNotOptimize(builder.bytes);
    }
    SetCounters(state, set);
}

Records PugiLoadAndWalk(const std::string& file) {
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) std::abort();
    Records records;
    for (pugi::xml_node sectionNode : document.child("profile").children("section")) {
        SectionRecord section;
        section.name = sectionNode.attribute("name").value();
        section.readOnly = sectionNode.attribute("readonly").as_int();
        for (pugi::xml_node keyNode : sectionNode.children("key")) {
            section.keys.push_back({keyNode.attribute("name").value(),
                                    keyNode.attribute("value").value(),
                                    keyNode.attribute("readonly").as_int(),
                                    keyNode.attribute("xsflag").as_int(),
                                    keyNode.attribute("sjflag").as_int()});
        }
        records.push_back(std::move(section));
    }
    return records;
}

void BM_PugiLoadWalk(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Records records = PugiLoadAndWalk(set.file);
        benchmark::DoNotOptimize(records.data());
    }
    SetCounters(state, set);
    const std::size_t peak = PeakHeapOf([&] { PugiLoadAndWalk(set.file); });
    state.counters["peak_per_file"] = static_cast<double>(peak) / static_cast<double>(set.fileSize);
}

// --- Saving ----------------------------------------------------------------------------

void BM_VevoreSave(benchmark::State& state, const std::filesystem::path& folder) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CXmlProfile profile;
    FillProfile(profile, set.records);
    const std::string path = (folder / "vevore-save.xml").string();
    for (auto _ : state) {
        if (profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI) != 1) std::abort();
    }
    SetCounters(state, set);
}

void BM_VevoreSavePlain(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CXmlProfile profile;
    FillProfile(profile, set.records);
    const std::string path = (ShmFolder() / "vevore-save.xml").string();
    for (auto _ : state) {
        if (vevore::SaveProfileFile(profile, path.c_str(), CXmlProfile::ENCODING_ANSI, false) != 1) {
            std::abort();
        }
    }
    SetCounters(state, set);
}

// VevoreSavePlain writing UTF-16 in code page 932, where the UTF-16 checks
// step through what is not ASCII (the texts here are ASCII, as most are).
void BM_VevoreSavePlainUtf16(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CXmlProfile profile;
    FillProfile(profile, set.records);
    const std::string path = (ShmFolder() / "vevore-save-utf16.xml").string();
    VevOre_SetCodePage(932);
    vevore::SaveProfileFile(profile, path.c_str(), CXmlProfile::ENCODING_UNICODE, false);  // tables built
    for (auto _ : state) {
        if (vevore::SaveProfileFile(profile, path.c_str(), CXmlProfile::ENCODING_UNICODE, false) != 1) {
            std::abort();
        }
    }
    VevOre_SetCodePage(65001);
    SetCounters(state, set);
}

// Writes through a temporary file that is synced and renamed over the
// target, and syncs the folder: the durability of CXmlProfile::Save.
class SyncedFileWriter : public pugi::xml_writer {
public:
    explicit SyncedFileWriter(FILE* file) : m_file(file) {}
    void write(const void* data, size_t size) override {
        if (std::fwrite(data, 1, size, m_file) != size) std::abort();
    }

private:
    FILE* m_file;
};

void SaveDurably(const pugi::xml_document& document, const std::filesystem::path& path) {
    const std::string temporary = path.string() + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) std::abort();
    SyncedFileWriter writer(file);
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) std::abort();
    std::fclose(file);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) std::abort();
    const int directory = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (directory < 0) std::abort();
    fsync(directory);
    close(directory);
}

void PugiBuild(pugi::xml_document& document, const Records& records) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("profile");
    for (const SectionRecord& section : records) {
        pugi::xml_node sectionNode = root.append_child("section");
        sectionNode.append_attribute("name") = section.name.c_str();
        if (section.readOnly != 0) sectionNode.append_attribute("readonly") = 1;
        for (const KeyRecord& key : section.keys) {
            pugi::xml_node keyNode = sectionNode.append_child("key");
            keyNode.append_attribute("name") = key.name.c_str();
            keyNode.append_attribute("value") = key.value.c_str();
            if (key.readOnly != 0) keyNode.append_attribute("readonly") = 1;
            keyNode.append_attribute("xsflag") = key.xsFlag;
            keyNode.append_attribute("sjflag") = key.sjFlag;
        }
    }
}

void BM_PugiBuildSave(benchmark::State& state, const std::filesystem::path& folder) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::filesystem::path path = folder / "pugi-save.xml";
    for (auto _ : state) {
        pugi::xml_document document;
        PugiBuild(document, set.records);
        SaveDurably(document, path);
    }
    SetCounters(state, set);
}

void BM_PugiBuildSavePlain(benchmark::State& state) {
    const DataSet& set = GetDataSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = (ShmFolder() / "pugi-save.xml").string();
    for (auto _ : state) {
        pugi::xml_document document;
        PugiBuild(document, set.records);
        if (!document.save_file(path.c_str(), "\t", pugi::format_default, pugi::encoding_utf8)) {
            std::abort();
        }
    }
    SetCounters(state, set);
}

void DataSets(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"sections", "keys"});
    benchmark->Args({10, 10});
    benchmark->Args({1, 100000});
    // Time per key from 10,000 to 1,000,000 keys.
    benchmark->Args({10, 1000});
    benchmark->Args({100, 100});
    benchmark->Args({100, 1000});
    benchmark->Args({1000, 1000});
    benchmark->Unit(benchmark::kMicrosecond);
}

// Pausing the timer costs about a microsecond: the halves of a load are
// timed on files of 10,000 keys and more.
void LargerDataSets(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"sections", "keys"});
    benchmark->Args({10, 1000});
    benchmark->Args({100, 1000});
    benchmark->Args({1, 100000});
    benchmark->Unit(benchmark::kMicrosecond);
}

void* PugiAllocate(size_t size) { return CountedAllocate(size); }
void PugiRelease(void* pointer) { CountedRelease(pointer); }

}  // namespace

BENCHMARK(BM_VevoreLoad)->Apply(DataSets);
BENCHMARK(BM_PugiLoadWalk)->Apply(DataSets);
BENCHMARK(BM_VevoreLoadKeepingRepeats)->Apply(LargerDataSets);
BENCHMARK(BM_VevoreLoadOnly)->Apply(LargerDataSets);
BENCHMARK(BM_VevoreDestroy)->Apply(LargerDataSets);
BENCHMARK(BM_VevoreScanOnly)->Apply(DataSets);
BENCHMARK_CAPTURE(BM_VevoreSave, Disk, DiskFolder())->Apply(DataSets);
BENCHMARK_CAPTURE(BM_PugiBuildSave, Disk, DiskFolder())->Apply(DataSets);
BENCHMARK(BM_VevoreSavePlain)->Apply(DataSets);
BENCHMARK(BM_VevoreSavePlainUtf16)->Apply(DataSets);
BENCHMARK(BM_PugiBuildSavePlain)->Apply(DataSets);

int main(int argc, char** argv) {
    pugi::set_memory_management_functions(PugiAllocate, PugiRelease);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(DiskFolder(), ignored);
    std::filesystem::remove_all(ShmFolder(), ignored);
    return 0;
}
