// The profile: an ordered list of named sections, each an ordered list of
// keys, with its XML profile file, INI import/export and typed accessors.
//
// Ownership: the profile owns its sections and, through them, the keys.
// Copies share the section ring; the last holder deletes the sections.
// Sections and keys are handed out as list nodes, valid until that section
// or key is deleted (by SetKey, DeleteContents, any load, or the last holder
// of the ring going away). Arrays from GetSections, GetKeys and
// GetProfileBinary belong to the caller, who frees them with delete[].
//
// Names are compared case-insensitively, character by character in the ANSI
// code page. Failures are results (0, null, the caller's default), never
// exceptions; only an allocation failure propagates as std::bad_alloc.
//
// Thread-safety: none. A profile, and every profile sharing its ring, is used
// by one caller at a time.
#ifndef VEVORE_XML_PROFILE_H
#define VEVORE_XML_PROFILE_H

#include <cstdint>
#include <string>

#include "vevore/export.h"
#include "vevore/linked_list.h"
#include "vevore/records.h"

class VEVORE_API CXmlProfile {
public:
    enum ENCODING { ENCODING_AUTO = 0, ENCODING_ANSI = 1, ENCODING_UNICODE = 2 };

    using SectionNode = CLinkedListElement<CXmlProfileSection>;
    using KeyNode = CLinkedListElement<CXmlProfileKey>;

    CLinkedList<CXmlProfileSection> m_Sections;
    std::string m_strFileName;        // file of the last load; Save(ENCODING) and Close write to it
    ENCODING m_nEncoding;             // encoding given to the last load
    std::int32_t m_nMaxValueLen;      // setting: SetKey cuts replaced values to it; 0 = no limit
    std::int32_t m_nDupKeys;          // last XML load: key elements skipped as repeats
    std::int32_t m_nBadKeys;          // last XML load: key elements without name or value
    std::int32_t m_bDupSection;       // last XML load: stopped at a repeated section
    std::int32_t m_bSkipDupKeys;      // setting: the XML load skips repeated keys (default 1)
    std::int32_t m_bFileOpen;
    std::int32_t m_bModified;         // set by every change; cleared by Load and Save
    std::string m_strTagProfile;      // XML vocabulary, read by Save and Load as it stands
    std::string m_strTagSection;
    std::string m_strTagKey;
    std::string m_strAttrName;
    std::string m_strAttrValue;
    std::string m_strAttrReadOnly;
    std::string m_strAttrXsFlag;
    std::string m_strAttrSjFlag;
    std::uint32_t m_nWriteBufSize;    // recorded capacity of m_pWriteBuf
    unsigned char* m_pWriteBuf;       // the writer's reusable buffer, never shared

    CXmlProfile();
    // Shares the source's sections; the copy starts without a write buffer.
    CXmlProfile(CXmlProfile& source);
    CXmlProfile& operator=(const CXmlProfile& source);
    // Never saves.
    virtual ~CXmlProfile();

    // Deletes every section and key, for every profile sharing the ring.
    void DeleteContents();
    int IsFileOpen();
    // 1 when every section has a name and every key a name and a value.
    int Validate();
    // Does nothing.
    void Dump();

    // --- Lookup and update ------------------------------------------------
    // Null for a null or empty name, or when nothing matches.
    SectionNode* FindSection(const char* section);
    KeyNode* FindKey(SectionNode* section, const char* key);
    KeyNode* FindKey(const char* section, const char* key);
    // A copy of the value, or of the default (null gives "").
    std::string GetKey(const char* section, const char* key, const char* def);
    // Creates, replaces or deletes: a null key deletes the section, a null
    // value deletes the key. Returns the node now holding the value, or null
    // when nothing was stored (refused, or a deletion).
    KeyNode* SetKey(SectionNode* section, const char* key, const char* value, int readOnly);
    KeyNode* SetKey(const char* section, const char* key, const char* value, int readOnly);
    int IsSection(const char* section);
    int IsKey(const char* section, const char* key);
    // The first section's node, or null; walk on through m_pNext until a node
    // whose m_pData is null.
    SectionNode* GetFirst();
    int GetReadOnly(SectionNode* section);
    void SetReadOnly(SectionNode* section, int readOnly);
    int GetReadOnly(KeyNode* key);
    void SetReadOnly(KeyNode* key, int readOnly);

    // --- Enumeration and bulk keys ----------------------------------------
    unsigned int GetNumSections();
    unsigned int GetSections(CXmlProfileSectionEntry** entries);
    unsigned int GetNumKeys(const char* section);
    unsigned int GetKeys(const char* section, CXmlProfileKey** keys);
    int SetKeys(const char* section, CXmlProfileKey* keys, unsigned int count);

    // --- Typed values -----------------------------------------------------
    unsigned int GetProfileIntA(const char* section, const char* key, int def);
    int WriteProfileInt(const char* section, const char* key, int value);
    std::string GetProfileStringA(const char* section, const char* key, const char* def);
    int WriteProfileStringA(const char* section, const char* key, const char* value);
    int GetProfileBinary(const char* section, const char* key, unsigned char** data,
                         unsigned int* size);
    int WriteProfileBinary(const char* section, const char* key, const unsigned char* data,
                           unsigned int size);
    int GetIniExLong(SectionNode* section, const char* key, std::int32_t& value,
                     std::int32_t def);
    int GetIniExULong(SectionNode* section, const char* key, std::uint32_t& value,
                      std::uint32_t def);
    int GetIniExBool(SectionNode* section, const char* key, int& value, int def);
    int GetIniExString(SectionNode* section, const char* key, char* buffer, std::uint32_t size,
                       const char* def);

    // --- XML profile file -------------------------------------------------
    // Replaces the file safely: 1 only when the complete new file is in place.
    int Save(const char* fileName, ENCODING encoding);
    int Save(ENCODING encoding);
    // Saves under the last load's name and encoding when modified and asked to.
    void Close(int save);
    int Load(const char* fileName, ENCODING encoding);

    // --- INI --------------------------------------------------------------
    int LoadIni(const char* fileName, ENCODING encoding);
    int SaveIni(const char* fileName, ENCODING encoding);
    int LoadInitMem(std::string text);

protected:
    // Writes one text through the profile's write buffer, converting it to
    // UTF-16LE for ENCODING_UNICODE (with FF FE first when bom is non-zero).
    int WriteString(void* file, const char* text, ENCODING encoding, int bom);
    // The size of a file in bytes; 0 for a null name or a file that cannot be
    // opened.
    std::uint32_t GetProfileFileSize(const char* fileName);
};

#endif
