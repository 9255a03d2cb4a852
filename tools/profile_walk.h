// Walking a profile's sections and a section's keys in list order, through
// the library's public list nodes.
#ifndef VEVORE_TOOLS_PROFILE_WALK_H
#define VEVORE_TOOLS_PROFILE_WALK_H

#include <vevore/vevore.h>

namespace vevore_tool {

// Calls visit(CXmlProfileSection&) for each section, in file order.
template <class Visit>
void ForEachSection(CXmlProfile& profile, Visit visit) {
    for (CXmlProfile::SectionNode* node = profile.GetFirst();
         node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        visit(*node->m_pData);
    }
}

// Calls visit(CXmlProfileKey&) for each key of the section, in file order.
template <class Visit>
void ForEachKey(CXmlProfileSection& section, Visit visit) {
    for (CXmlProfile::KeyNode* node = section.m_Keys.First();
         node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        visit(*node->m_pData);
    }
}

}  // namespace vevore_tool

#endif
