// Selects a code page for the length of one test and restores the former
// one afterwards, so that no test leaks its code page into the next.
#ifndef VEVORE_TESTS_CODE_PAGE_SCOPE_H
#define VEVORE_TESTS_CODE_PAGE_SCOPE_H

#include "base/codepage.h"

namespace vevore_test {

class CodePageScope {
public:
    explicit CodePageScope(unsigned int codepage) : m_former(vevore::CurrentCodePage()) {
        m_selected = vevore::SelectCodePage(codepage);
    }
    ~CodePageScope() { vevore::SelectCodePage(m_former); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;

    // False when the code page is not supported (nothing was changed).
    bool Selected() const { return m_selected; }

private:
    unsigned int m_former;
    bool m_selected = false;
};

}  // namespace vevore_test

#endif
