// Conversion between the ANSI code page and UTF-16 (platform::AnsiToUtf16 and
// platform::Utf16ToAnsi), the work of every UTF-16 save and load.
//
// Each case converts about 64 KiB of ANSI text, in both directions:
//   Ascii/<cp>   names and values of plain ASCII, the common case
//   Native/<cp>  text of the code page's own characters (ASCII mixed with
//                double-byte characters, or accented letters in 1252)
// Counter: bytes_per_second of ANSI text.
#include <benchmark/benchmark.h>

#include <string>

#include "base/codepage.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t kTextBytes = 64 * 1024;

std::string Repeat(const std::string& piece) {
    std::string text;
    while (text.size() + piece.size() <= kTextBytes) text += piece;
    return text;
}

std::string AsciiText() { return Repeat("<key name=\"Window.Left\">1024</key>\n"); }

// Characters of each code page, mixed with ASCII as in real names.
std::string NativeText(unsigned int codepage) {
    switch (codepage) {
        case 65001: return Repeat("Fen\xC3\xAAtre \xE4\xB8\xAD\xE6\x96\x87=12 ");
        case 932: return Repeat("\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45=12 ");
        case 936: return Repeat("\xB4\xB0\xBF\xDA\xD6\xD0\xCE\xC4=12 ");
        case 949: return Repeat("\xC3\xA2\xB0\xA1\xB1\xDB=12 ");
        case 950: return Repeat("\xB5\xF8\xB5\xA1\xA4\xA4\xA4\xE5=12 ");
        default: return Repeat("Fen\xEAtre d\xE9j\xE0 \xA9=12 ");
    }
}

void ToUtf16(benchmark::State& state, unsigned int codepage, bool native) {
    vevore::SelectCodePage(codepage);
    const std::string text = native ? NativeText(codepage) : AsciiText();
    for (auto _ : state) {
        std::u16string units = vevore::platform::AnsiToUtf16(text);
        benchmark::DoNotOptimize(units.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    vevore::SelectCodePage(65001);
}

void FromUtf16(benchmark::State& state, unsigned int codepage, bool native) {
    vevore::SelectCodePage(codepage);
    const std::string text = native ? NativeText(codepage) : AsciiText();
    const std::u16string units = vevore::platform::AnsiToUtf16(text);
    for (auto _ : state) {
        std::string bytes = vevore::platform::Utf16ToAnsi(units);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    vevore::SelectCodePage(65001);
}

void CodePages(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("cp");
    for (int codepage : {65001, 1252, 932, 936, 949, 950}) benchmark->Arg(codepage);
    benchmark->Unit(benchmark::kMicrosecond);
}

void BM_AsciiToUtf16(benchmark::State& state) {
    ToUtf16(state, static_cast<unsigned int>(state.range(0)), false);
}
void BM_NativeToUtf16(benchmark::State& state) {
    ToUtf16(state, static_cast<unsigned int>(state.range(0)), true);
}
void BM_AsciiFromUtf16(benchmark::State& state) {
    FromUtf16(state, static_cast<unsigned int>(state.range(0)), false);
}
void BM_NativeFromUtf16(benchmark::State& state) {
    FromUtf16(state, static_cast<unsigned int>(state.range(0)), true);
}

}  // namespace

BENCHMARK(BM_AsciiToUtf16)->Apply(CodePages);
BENCHMARK(BM_NativeToUtf16)->Apply(CodePages);
BENCHMARK(BM_AsciiFromUtf16)->Apply(CodePages);
BENCHMARK(BM_NativeFromUtf16)->Apply(CodePages);

BENCHMARK_MAIN();
