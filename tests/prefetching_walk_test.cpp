// The savers walk each section's keys through PrefetchingWalk, which runs a
// second cursor some nodes ahead: the walk must still give every record once,
// in ring order, whether the ring is shorter or longer than that distance.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <vevore/vevore.h>

#include "formats/save_file.h"

namespace {

TEST(PrefetchingWalk, GivesEveryRecordInRingOrder) {
    for (int length : {0, 1, 2, 7, 63, 64, 65, 128, 129, 300}) {
        CLinkedList<CXmlProfileKey> ring;
        std::vector<std::unique_ptr<CXmlProfileKey>> keys;
        for (int i = 0; i < length; ++i) {
            keys.push_back(std::make_unique<CXmlProfileKey>());
            ring.AddTail(keys.back().get());
        }
        std::vector<const CXmlProfileKey*> walked;
        for (vevore::PrefetchingWalk<CXmlProfileKey> walk(ring); walk.Current() != nullptr;
             walk.Next()) {
            walked.push_back(walk.Current());
        }
        std::vector<const CXmlProfileKey*> expected;
        for (auto* node = ring.First(); node->m_pData != nullptr; node = node->m_pNext) {
            expected.push_back(node->m_pData);
        }
        EXPECT_EQ(walked, expected) << length << " records";
        EXPECT_EQ(walked.size(), static_cast<std::size_t>(length));
    }
}

}  // namespace
