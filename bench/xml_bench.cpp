// Parse and Generate of the XML engine against pugixml's DOM on the same
// bytes: an XML profile file (sections of 1,000 key elements) from 1 MB to
// 100 MB, and a text-heavy document. Every heap allocation, through operator
// new and through pugixml's allocator, is counted, so each benchmark reports
// the peak heap it used beyond what it held at start.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <vevore/vevore.h>

namespace {

// Counting costs a malloc_usable_size on every allocation and free, which
// would tax the engine's many small allocations more than pugixml's few
// large ones; it is on only while a peak is measured.
bool g_counting = false;
long long g_heapInUse = 0;
long long g_heapPeak = 0;

// Kept out of line: inlined into operator delete, the free() would look
// mismatched to the compiler.
__attribute__((noinline)) void* CountedAlloc(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr || !g_counting) return block;
    g_heapInUse += static_cast<long long>(malloc_usable_size(block));
    if (g_heapInUse > g_heapPeak) g_heapPeak = g_heapInUse;
    return block;
}

__attribute__((noinline)) void CountedFree(void* block) {
    if (block == nullptr) return;
    if (g_counting) g_heapInUse -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

// Counts the heap while it lives; Megabytes() is the peak beyond the start.
class PeakHeap {
public:
    PeakHeap() {
        g_heapInUse = 0;
        g_heapPeak = 0;
        g_counting = true;
    }
    ~PeakHeap() { g_counting = false; }
    double Megabytes() const { return static_cast<double>(g_heapPeak) / (1 << 20); }
};

}  // namespace

void* operator new(std::size_t size) {
    void* block = CountedAlloc(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }

namespace {

class BenchParser : public CXmlParser {
public:
    using CXmlParser::Generate;
};

// An XML profile file as the profile writer lays it out.
std::string ProfileDocument(int sections, int keysPerSection) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n";
    char line[256];
    for (int s = 0; s < sections; ++s) {
        std::snprintf(line, sizeof line, "\t<section name=\"Section %04d\">\r\n", s);
        text += line;
        for (int k = 0; k < keysPerSection; ++k) {
            std::snprintf(line, sizeof line,
                          "\t\t<key name=\"Key%05d\" value=\"value of key %d in section %d\" "
                          "xsflag=\"0\" sjflag=\"%d\"/>\r\n",
                          k, k, s, k % 3);
            text += line;
        }
        text += "\t</section>\r\n";
    }
    text += "</profile>\r\n";
    return text;
}

// Paragraphs of about 1 KB of character data each, with a few references.
std::string TextDocument(std::size_t bytes) {
    std::string paragraph;
    while (paragraph.size() < 1000) {
        paragraph += "The quick brown fox jumps over the lazy dog &amp; keeps running. ";
    }
    std::string text = "<?xml version=\"1.0\"?>\r\n<book>\r\n";
    for (int n = 0; text.size() < bytes; ++n) {
        text += "\t<chapter n=\"" + std::to_string(n) + "\">\r\n\t\t<title>Chapter " +
                std::to_string(n) + "</title>\r\n";
        for (int p = 0; p < 8; ++p) text += "\t\t<p>" + paragraph + "</p>\r\n";
        text += "\t</chapter>\r\n";
    }
    text += "</book>\r\n";
    return text;
}

// Documents are made once per size: 12 sections of 1,000 keys are about 1 MB.
const std::string& Document(int kind, int megabytes) {
    static std::map<std::pair<int, int>, std::string> cache;
    std::string& text = cache[{kind, megabytes}];
    if (text.empty()) {
        text = kind == 0 ? ProfileDocument(megabytes * 12, 1000)
                         : TextDocument(static_cast<std::size_t>(megabytes) << 20);
    }
    return text;
}

// Two views of each parser, measured alike for both. "Parse" times only the
// parse into a fresh document, with a manual clock read just around it, so
// that freeing the tree stays outside for both and no timer pause weighs on
// the small documents. "ParseAndFree" times the whole life of the document,
// as a caller pays it. Each benchmark first parses once untimed, so that
// both are measured on a heap that already holds the pages a tree needs: the
// first touch of fresh pages is the kernel's cost, not the parser's.
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <bool kTimesFree>
void ParseVevore(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CXmlParser().Parse(text.c_str());
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        double parsed = 0;
        {
            CXmlParser parser;
            parser.Parse(text.c_str());
            benchmark::DoNotOptimize(parser.m_Root.m_Children.First());
            parsed = SecondsSince(start);
        }
        state.SetIterationTime(kTimesFree ? SecondsSince(start) : parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <bool kTimesFree>
void ParsePugixml(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    pugi::xml_document().load_buffer(text.data(), text.size());
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        double parsed = 0;
        {
            pugi::xml_document document;
            if (!document.load_buffer(text.data(), text.size())) {
                state.SkipWithError("pugixml rejected the document");
            }
            benchmark::DoNotOptimize(document.first_child());
            parsed = SecondsSince(start);
        }
        state.SetIterationTime(kTimesFree ? SecondsSince(start) : parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// One parse of each with every allocation counted: the peak heap of the
// source copy and the tree.
void PeakHeapOfParse(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double vevore = 0;
    double pugixml = 0;
    for (auto _ : state) {
        {
            PeakHeap heap;
            CXmlParser parser;
            parser.Parse(text.c_str());
            vevore = heap.Megabytes();
        }
        {
            PeakHeap heap;
            pugi::xml_document document;
            document.load_buffer(text.data(), text.size());
            pugixml = heap.Megabytes();
        }
    }
    state.counters["vevore_MB"] = vevore;
    state.counters["pugixml_MB"] = pugixml;
    state.counters["input_MB"] = static_cast<double>(text.size()) / (1 << 20);
}

void GenerateVevore(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BenchParser parser;
    parser.Parse(text.c_str());
    std::size_t written = 0;
    for (auto _ : state) {
        std::string output = parser.Generate(0);
        written = output.size();
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}

struct StringWriter : pugi::xml_writer {
    std::string output;
    void write(const void* data, std::size_t size) override {
        output.append(static_cast<const char*>(data), size);
    }
};

void SavePugixml(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    std::size_t written = 0;
    for (auto _ : state) {
        StringWriter writer;
        document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
        written = writer.output.size();
        benchmark::DoNotOptimize(writer.output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}

// Arguments: document kind (0 profile, 1 text-heavy), size in MB.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"text", "MB"});
    for (int megabytes : {1, 10, 100}) b->Args({0, megabytes});
    b->Args({1, 10});
    b->Unit(benchmark::kMillisecond);
}

const bool g_pugixmlCounted = [] {
    pugi::set_memory_management_functions(CountedAlloc, CountedFree);
    return true;
}();

}  // namespace

BENCHMARK_TEMPLATE(ParseVevore, false)->Name("ParseVevore")->Apply(Sizes)->UseManualTime()->MinTime(0.5);
BENCHMARK_TEMPLATE(ParsePugixml, false)->Name("ParsePugixml")->Apply(Sizes)->UseManualTime()->MinTime(0.5);
BENCHMARK_TEMPLATE(ParseVevore, true)->Name("ParseAndFreeVevore")->Apply(Sizes)->UseManualTime()->MinTime(0.5);
BENCHMARK_TEMPLATE(ParsePugixml, true)->Name("ParseAndFreePugixml")->Apply(Sizes)->UseManualTime()->MinTime(0.5);
BENCHMARK(GenerateVevore)->Apply(Sizes)->MinTime(0.5);
BENCHMARK(SavePugixml)->Apply(Sizes)->MinTime(0.5);
BENCHMARK(PeakHeapOfParse)->Apply(Sizes)->Iterations(1);

BENCHMARK_MAIN();
