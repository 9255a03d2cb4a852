// Key lookup in one section of 10 to 10,000 ASCII keys ("Key00042"), hit at
// the front, middle and end, and a miss, in code pages 65001 and 936.
//
// Peers measured in the same run:
//   StrcasecmpWalk  the same key ring walked with strcasecmp, the peer of
//                   FindKeyInSection (the goal: within 1.2x of it);
//   StrcasecmpWalkWithSection  the section ring, then the key ring, walked
//                   with strcasecmp: the peer of FindKey by names;
//   StrcasecmpWalkWithSectionCopy  the same walk, then the std::string that
//                   GetKey returns (the value found, else the default): the
//                   peer of GetKey;
//   FoldedHashMap   a std::unordered_map keyed by the folded name, folding
//                   the query on each lookup (what an index would cost).
#include <strings.h>

#include <cstdio>
#include <string>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "base/codepage.h"
#include <vevore/vevore.h>

namespace {

enum Where { kFront, kMiddle, kEnd, kMiss };

std::string KeyName(long index) {
    char name[32];
    std::snprintf(name, sizeof name, "Key%05ld", index);
    return name;
}

// The query for a position; the case differs from the stored name so that
// every comparison folds. The miss has the stored names' length, so that no
// comparison is settled by length alone.
std::string Query(long count, long where) {
    std::string name;
    switch (where) {
        case kFront: name = KeyName(0); break;
        case kMiddle: name = KeyName(count / 2); break;
        case kEnd: name = KeyName(count - 1); break;
        default: name = "KeyXXXXX"; break;
    }
    name[0] = 'k';
    name[1] = 'E';
    return name;
}

// The query of the loops that return a string, kept on the heap: a wide
// read of a query on the stack (strlen's, strcasecmp's) would reach the
// returned string just stored beside it and stall on the store, a cost of
// the loop's layout, not of the work.
std::string HeapQuery(long count, long where) {
    std::string query = Query(count, where);
    query.reserve(64);
    return query;
}

struct Fixture {
    CXmlProfile profile;
    CXmlProfile::SectionNode* section = nullptr;

    explicit Fixture(long count) {
        for (long i = 0; i < count; ++i) {
            profile.SetKey("Settings", KeyName(i).c_str(), "value", 0);
        }
        section = profile.FindSection("Settings");
    }
};

// Sets the code page from the benchmark's first argument and builds the
// profile of the second.
Fixture& Prepare(benchmark::State& state) {
    vevore::SelectCodePage(static_cast<unsigned int>(state.range(0)));
    static std::unordered_map<long, Fixture*> fixtures;  // kept for the run
    Fixture*& fixture = fixtures[state.range(1)];
    if (fixture == nullptr) fixture = new Fixture(state.range(1));
    state.SetLabel(state.range(0) == 936 ? "cp936" : "utf8");
    return *fixture;
}

void FindKey(benchmark::State& state) {
    Fixture& fixture = Prepare(state);
    const std::string query = Query(state.range(1), state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.profile.FindKey("Settings", query.c_str()));
    }
}

void FindKeyInSection(benchmark::State& state) {
    Fixture& fixture = Prepare(state);
    const std::string query = Query(state.range(1), state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.profile.FindKey(fixture.section, query.c_str()));
    }
}

void GetKey(benchmark::State& state) {
    Fixture& fixture = Prepare(state);
    const std::string query = HeapQuery(state.range(1), state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.profile.GetKey("Settings", query.c_str(), "none"));
    }
}

// The first node of a ring whose name strcasecmp matches, or null.
template <class Node>
Node* StrcasecmpFind(Node* first, const char* name) {
    for (Node* node = first; node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        if (strcasecmp(node->m_pData->m_strName.c_str(), name) == 0) return node;
    }
    return nullptr;
}

// The peer of FindKeyInSection: the key ring alone.
void StrcasecmpWalk(benchmark::State& state) {
    Fixture& fixture = Prepare(state);
    const std::string query = Query(state.range(1), state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            StrcasecmpFind(fixture.section->m_pData->m_Keys.First(), query.c_str()));
    }
}

// The peer of FindKey and GetKey by names: the section ring, then the key ring.
void StrcasecmpWalkWithSection(benchmark::State& state) {
    Fixture& fixture = Prepare(state);
    const std::string query = Query(state.range(1), state.range(2));
    for (auto _ : state) {
        CXmlProfile::SectionNode* section = StrcasecmpFind(fixture.profile.m_Sections.First(), "Settings");
        benchmark::DoNotOptimize(StrcasecmpFind(section->m_pData->m_Keys.First(), query.c_str()));
    }
}

// The peer of GetKey: the walk by names, then the returned copy.
void StrcasecmpWalkWithSectionCopy(benchmark::State& state) {
    Fixture& fixture = Prepare(state);
    const std::string query = HeapQuery(state.range(1), state.range(2));
    for (auto _ : state) {
        CXmlProfile::SectionNode* section = StrcasecmpFind(fixture.profile.m_Sections.First(), "Settings");
        const CXmlProfile::KeyNode* key = StrcasecmpFind(section->m_pData->m_Keys.First(), query.c_str());
        std::string value = key != nullptr ? key->m_pData->m_strValue : std::string("none");
        benchmark::DoNotOptimize(value);
    }
}

void FoldedHashMap(benchmark::State& state) {
    Fixture& fixture = Prepare(state);
    std::unordered_map<std::string, CXmlProfile::KeyNode*> index;
    for (CXmlProfile::KeyNode* node = fixture.section->m_pData->m_Keys.First();
         node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        index.emplace(vevore::FoldCase(node->m_pData->m_strName), node);
    }
    const std::string query = Query(state.range(1), state.range(2));
    for (auto _ : state) {
        const auto it = index.find(vevore::FoldCase(query));
        benchmark::DoNotOptimize(it == index.end() ? nullptr : it->second);
    }
}

// EqualsNoCase alone on two names that differ in their last byte.
void EqualsNoCaseOnly(benchmark::State& state) {
    vevore::SelectCodePage(static_cast<unsigned int>(state.range(0)));
    const std::string a = "Key00042";
    const std::string b = "kEY00043";
    for (auto _ : state) {
        benchmark::DoNotOptimize(vevore::EqualsNoCase(a, b));
    }
}

void StrcasecmpOnly(benchmark::State& state) {
    const std::string a = "Key00042";
    const std::string b = "kEY00043";
    for (auto _ : state) {
        benchmark::DoNotOptimize(strcasecmp(a.c_str(), b.c_str()));
    }
}

void LookupArguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"cp", "keys", "where"});
    for (long codepage : {65001, 936}) {
        for (long count : {10, 100, 1000, 10000}) {
            for (long where : {kFront, kMiddle, kEnd, kMiss}) bench->Args({codepage, count, where});
        }
    }
}

BENCHMARK(FindKey)->Apply(LookupArguments);
BENCHMARK(FindKeyInSection)->Apply(LookupArguments);
BENCHMARK(GetKey)->Apply(LookupArguments);
BENCHMARK(StrcasecmpWalk)->Apply(LookupArguments);
BENCHMARK(StrcasecmpWalkWithSection)->Apply(LookupArguments);
BENCHMARK(StrcasecmpWalkWithSectionCopy)->Apply(LookupArguments);
BENCHMARK(FoldedHashMap)->Apply(LookupArguments);
BENCHMARK(EqualsNoCaseOnly)->Arg(65001)->Arg(936)->Arg(1252);
BENCHMARK(StrcasecmpOnly);

}  // namespace

BENCHMARK_MAIN();
