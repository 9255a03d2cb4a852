// The profile object: construction, sharing, destruction and checks.
#include "vevore/xml_profile.h"

#include "runtime/record_pool.h"

// A limit of 0 in m_nMaxValueLen means that replaced values are not cut.
CXmlProfile::CXmlProfile()
    : m_nEncoding(ENCODING_AUTO),
      m_nMaxValueLen(0),
      m_nDupKeys(0),
      m_nBadKeys(0),
      m_bDupSection(0),
      m_bSkipDupKeys(1),
      m_bFileOpen(0),
      m_bModified(0),
      m_strTagProfile("profile"),
      m_strTagSection("section"),
      m_strTagKey("key"),
      m_strAttrName("name"),
      m_strAttrValue("value"),
      m_strAttrReadOnly("readonly"),
      m_strAttrXsFlag("xsflag"),
      m_strAttrSjFlag("sjflag"),
      m_nWriteBufSize(0),
      m_pWriteBuf(nullptr) {}

// Joins the source's section ring, so a section added through either profile appears in both. The
// flags are plain copies: a later change through one profile sets m_bModified in that one only.
// The write buffer starts empty, because two destructors would otherwise free the same memory.
CXmlProfile::CXmlProfile(CXmlProfile& source)
    : m_Sections(source.m_Sections),
      m_strFileName(source.m_strFileName),
      m_nEncoding(source.m_nEncoding),
      m_nMaxValueLen(source.m_nMaxValueLen),
      m_nDupKeys(source.m_nDupKeys),
      m_nBadKeys(source.m_nBadKeys),
      m_bDupSection(source.m_bDupSection),
      m_bSkipDupKeys(source.m_bSkipDupKeys),
      m_bFileOpen(source.m_bFileOpen),
      m_bModified(source.m_bModified),
      m_strTagProfile(source.m_strTagProfile),
      m_strTagSection(source.m_strTagSection),
      m_strTagKey(source.m_strTagKey),
      m_strAttrName(source.m_strAttrName),
      m_strAttrValue(source.m_strAttrValue),
      m_strAttrReadOnly(source.m_strAttrReadOnly),
      m_strAttrXsFlag(source.m_strAttrXsFlag),
      m_strAttrSjFlag(source.m_strAttrSjFlag),
      m_nWriteBufSize(0),
      m_pWriteBuf(nullptr) {}

CXmlProfile& CXmlProfile::operator=(const CXmlProfile& source) {
    const vevore::record_pool::HeapScope heapScope;
    // Equal heads cover self-assignment, where emptying the ring would lose the sections being
    // kept. If A and B share a ring, A = C leaves its sections to B, and a later B = C deletes
    // them.
    if (m_Sections.m_pHead != source.m_Sections.m_pHead && m_Sections.IsLastShare()) {
        // The last holder of the former ring deletes its sections.
        m_Sections.DeleteAllItems();
    }
    m_Sections = source.m_Sections;
    m_strFileName = source.m_strFileName;
    m_nEncoding = source.m_nEncoding;
    m_nMaxValueLen = source.m_nMaxValueLen;
    m_nDupKeys = source.m_nDupKeys;
    m_nBadKeys = source.m_nBadKeys;
    m_bDupSection = source.m_bDupSection;
    m_bSkipDupKeys = source.m_bSkipDupKeys;
    m_bFileOpen = source.m_bFileOpen;
    m_bModified = source.m_bModified;
    m_strTagProfile = source.m_strTagProfile;
    m_strTagSection = source.m_strTagSection;
    m_strTagKey = source.m_strTagKey;
    m_strAttrName = source.m_strAttrName;
    m_strAttrValue = source.m_strAttrValue;
    m_strAttrReadOnly = source.m_strAttrReadOnly;
    m_strAttrXsFlag = source.m_strAttrXsFlag;
    m_strAttrSjFlag = source.m_strAttrSjFlag;
    // The write buffer stays this profile's own.
    return *this;
}

CXmlProfile::~CXmlProfile() {
    const vevore::record_pool::HeapScope heapScope;
    delete[] m_pWriteBuf;
    // The write buffer belongs to this profile alone, but another profile may still hold the
    // sections.
    if (m_Sections.IsLastShare()) DeleteContents();
}

// Empties the ring without checking for other holders, so the caller must test IsLastShare first
// if they are to keep their sections. m_bModified stays as it was.
void CXmlProfile::DeleteContents() {
    const vevore::record_pool::HeapScope heapScope;
    m_Sections.DeleteAllItems();
}

int CXmlProfile::IsFileOpen() { return m_bFileOpen; }

// Returns 0 at the first section without a name or key without a name or value. Both walks end at
// the sentinel, whose data is null, so a profile without sections passes, as does a named section
// without keys. A key that SetKey stored with an empty value fails.
int CXmlProfile::Validate() {
    for (SectionNode* node = m_Sections.First(); node != nullptr && node->m_pData != nullptr;
         node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        if (section.m_strName.empty()) return 0;
        for (KeyNode* key = section.m_Keys.First(); key != nullptr && key->m_pData != nullptr;
             key = key->m_pNext) {
            if (key->m_pData->m_strName.empty() || key->m_pData->m_strValue.empty()) return 0;
        }
    }
    return 1;
}

void CXmlProfile::Dump() {}
