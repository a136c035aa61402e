/*
 * Builds the benchmark's account-list messages, and the text the page should receive for them,
 * from one account sequence: three fixed accounts, one with non-ASCII letters, then generated
 * ones. AccountListMessage puts the account elements between a fixed head and tail.
 * ExpectedListText joins the same fields with separators and encodes them as UTF-8.
 * LargestAccountCount finds how many elements fit within a byte limit.
 */
#include "messages.h"

#include <cstdio>
#include <cwchar>

namespace {

struct Account {
    std::wstring id, email, newCount, iconIndex;
};

const Account kFirstAccounts[] = {
    {L"1", L"alice@example.com", L"3", L"0"},
    {L"2", L"bob@example.org", L"0", L"1"},
    {L"3", L"\u4e2d\u6587@example.cn", L"12", L"2"},
};
constexpr size_t kFirstCount = sizeof kFirstAccounts / sizeof kFirstAccounts[0];

Account AccountAt(size_t index) {
    if (index < kFirstCount) return kFirstAccounts[index];
    wchar_t email[64];
    // Generated IDs are index + 1. Zero padding keeps the address width fixed, and the count and
    // icon fields cycle modulo 50 and 8.
    std::swprintf(email, 64, L"user%06u@example.com", static_cast<unsigned>(index));
    return {std::to_wstring(index + 1), email, std::to_wstring(index % 50), std::to_wstring(index % 8)};
}

std::wstring Element(const Account& a) {
    return L"<Account ID=\"" + a.id + L"\" Email=\"" + a.email + L"\" NewCount=\"" + a.newCount +
           L"\" IconIndex=\"" + a.iconIndex + L"\"/>";
}

std::wstring Head(const wchar_t* action) {
    return std::wstring(L"<?xml version='1.0'?>\r\n<MessageCenter>\r\n<Action Name='") + action +
           L"' SessionID='s-20261212'/>\r\n<Data>";
}

const wchar_t kTail[] = L"</Data>\r\n</MessageCenter>";

std::string Utf8(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {   // the benchmark's texts hold no surrogates
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::wstring AccountListMessage(const wchar_t* action, size_t accounts) {
    std::wstring text = Head(action);
    // The reserve is only an estimate; the text grows past it if needed.
    text.reserve(text.size() + accounts * 84 + 32);
    for (size_t i = 0; i < accounts; ++i) text += Element(AccountAt(i));
    return text + kTail;
}

std::string ExpectedListText(size_t accounts) {
    std::wstring text;
    for (size_t i = 0; i < accounts; ++i) {
        Account a = AccountAt(i);
        // Every account ends with '|', so n accounts give n separators and zero accounts give an
        // empty string.
        text += a.id + L";" + a.email + L";" + a.newCount + L";" + a.iconIndex + L"|";
    }
    return Utf8(text);
}

size_t LargestAccountCount(size_t maxPayloadBytes) {
    size_t units = Head(L"Mail_GetAccountListResult").size() + std::wcslen(kTail);
    size_t count = 0;
    for (;;) {
        size_t next = units + Element(AccountAt(count)).size();
        // Returns the count just before the element that would exceed the limit, measuring size as
        // UTF-16 units times two bytes.
        if (next * sizeof(wchar_t) > maxPayloadBytes) return count;
        units = next;
        ++count;
    }
}
