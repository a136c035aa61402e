/*
 * Turns each account element of a received message into a heap-allocated IPC_ACCOUNT_MAIL whose
 * text fields come from the element's attributes, and frees them again. ParseAccountList appends
 * raw pointers to a list that then owns them. DestroyAccountRecords deletes each one and empties
 * the list, so every parsed list needs that call exactly once.
 */
#include "link/account_records.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <map>
#include <memory>

#include "link/message_readers.h"
#include "link/protocol.h"

namespace SE_NOTIFY {

namespace {
constexpr int kWebMailAccountType = 1;
}

int IPC_ACCOUNT_MAIL::GetType() { return kWebMailAccountType; }

int IPC_ACCOUNT_MAIL::GetNewCount() {
    // Text without leading digits gives 0, and digits are read only up to the first other
    // character, so "12abc" gives 12.
    long value = std::wcstol(NewCount.c_str(), nullptr, 10);
    // long is 32 bits here; clamp anyway so the result is the same wherever it is built.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void IPC_ACCOUNT_MAIL::LoadFromXml(TiXmlElement* element) {
    if (!element) return;
    const std::map<std::string, std::wstring*> fields = {
        {"ID", &ID}, {"Email", &Email}, {"NewCount", &NewCount}, {"IconIndex", &IconIndex}};
    for (const auto& field : fields) {
        // Only attributes present on the element overwrite a field; absent ones keep the record's
        // earlier value, which is empty for a new record.
        if (const char* value = element->Attribute(field.first.c_str()))
            *field.second = ReceivedText(value);
    }
}

void IPC_ACCOUNT_MAIL::ResetNewCount() { NewCount = L"0"; }

std::wstring IPC_ACCOUNT_MAIL::GetNewCountText() { return NewCount; }

}  // namespace SE_NOTIFY

const char* const kAccountAttributeNames[kAccountFieldCount] = {"ID", "Email", "NewCount", "IconIndex"};

void ParseAccountList(TiXmlHandle root, AccountRecordList& records) {
    TiXmlElement* account = root.FirstChild(kDataElement).FirstChild(kAccountElement).ToElement();
    for (; account; account = account->NextSiblingElement(kAccountElement)) {
        // Owned here until the list holds it: reading it or growing the list may fail.
        std::unique_ptr<SE_NOTIFY::IPC_ACCOUNT_MAIL> record(new SE_NOTIFY::IPC_ACCOUNT_MAIL);
        record->LoadFromXml(account);
        records.push_back(record.get());
        record.release();
    }
}

void DestroyAccountRecords(AccountRecordList& records) {
    for (SE_NOTIFY::IPC_ACCOUNT_MAIL* record : records) delete record;
    records.clear();
}
