// A first look at a profile: write a few keys, read them back, walk them.
#include <cstdio>

#include <vevore/vevore.h>

int main() {
    CXmlProfile profile;

    profile.WriteProfileStringA("Window", "Title", "Hello, profile");
    profile.WriteProfileInt("Window", "Width", 800);
    profile.WriteProfileInt("Window", "Height", 600);
    profile.SetKey("Paths", "Home", "/home/user", 0);

    // Lookups ignore the case of names.
    std::printf("Title  = %s\n", profile.GetProfileStringA("window", "TITLE", "?").c_str());
    std::printf("Width  = %u\n", profile.GetProfileIntA("Window", "Width", 0));
    std::printf("Depth  = %u (default)\n", profile.GetProfileIntA("Window", "Depth", 32));

    // Sections and keys are list nodes; a walk ends at the node without data.
    for (auto* section = profile.GetFirst(); section != nullptr && section->m_pData != nullptr;
         section = section->m_pNext) {
        std::printf("[%s]\n", section->m_pData->m_strName.c_str());
        for (auto* key = section->m_pData->m_Keys.m_pHead->m_pNext; key->m_pData != nullptr;
             key = key->m_pNext) {
            std::printf("  %s=%s\n", key->m_pData->m_strName.c_str(),
                        key->m_pData->m_strValue.c_str());
        }
    }
    return 0;
}
