// Mail accounts as the message center reports them: one record per "Account" element under
// a message's "Data" element, every field kept as the text received.
#pragma once

#include <string>
#include <vector>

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
