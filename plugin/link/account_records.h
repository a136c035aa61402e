// Mail accounts as the message center reports them: one record per "Account" element under
// a message's "Data" element, every field kept as the text received.
#pragma once

#include <string>
#include <vector>

#include "link/protocol.h"
#include "tinyxml.h"

namespace SE_NOTIFY {

struct IPC_ACCOUNT {
    virtual ~IPC_ACCOUNT() = default;
    virtual int GetType() = 0;
    virtual int GetNewCount() = 0;
    virtual void LoadFromXml(TiXmlElement* element) = 0;
    virtual void ResetNewCount() = 0;
    virtual std::wstring GetNewCountText() = 0;

    std::wstring ID;
    std::wstring Email;
    std::wstring IconIndex;
};

struct IPC_ACCOUNT_MAIL : IPC_ACCOUNT {
    int GetType() override;
    int GetNewCount() override;
    void LoadFromXml(TiXmlElement* element) override;
    void ResetNewCount() override;
    std::wstring GetNewCountText() override;

    std::wstring NewCount;
};

}  // namespace SE_NOTIFY

// Owns its records.
using AccountRecordList = std::vector<SE_NOTIFY::IPC_ACCOUNT_MAIL*>;

// Appends one record per "Account" child of the root's first "Data" element, in order.
void ParseAccountList(TiXmlHandle root, AccountRecordList& records);

// Destroys every record of the list and empties it.
void DestroyAccountRecords(AccountRecordList& records);

// The attributes of an "Account" element in the order the page's account list gives them.
enum AccountField : size_t { kAccountId, kAccountEmail, kAccountNewCount, kAccountIconIndex, kAccountFieldCount };
extern const char* const kAccountAttributeNames[kAccountFieldCount];

// One "Account" element's attribute values as the parser holds them (UTF-8), each null when
// absent. They live as long as the parsed message.
struct AccountAttributes {
    const char* values[kAccountFieldCount];
};

// Calls visit(const AccountAttributes&) for every "Account" child of the root's first "Data"
// element, in document order: the accounts read straight from the parsed message, without
// records.
template <typename Visit>
void ForEachAccount(TiXmlHandle root, Visit&& visit) {
    TiXmlElement* account = root.FirstChild(kDataElement).FirstChild(kAccountElement).ToElement();
    for (; account; account = account->NextSiblingElement(kAccountElement)) {
        AccountAttributes attributes;
        for (size_t i = 0; i < kAccountFieldCount; ++i) attributes.values[i] = account->Attribute(kAccountAttributeNames[i]);
        visit(static_cast<const AccountAttributes&>(attributes));
    }
}
