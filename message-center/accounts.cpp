#include "accounts.h"

#include <cstdio>

#include "file_text.h"
#include "base/text_conversion.h"

std::vector<StandInAccount> DefaultAccounts() {
    return {
        {L"1", L"alice@example.com", L"3", L"0"},
        {L"2", L"bob@example.org", L"0", L"1"},
        {L"3", L"\u4e2d\u6587@example.cn", L"12", L"2"},
    };
}

std::vector<StandInAccount> ParseAccounts(const std::string& content) {
    std::vector<StandInAccount> accounts;
    // A leading UTF-8 byte-order mark is dropped so it cannot become part of the first ID.
    std::string text = content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? content.substr(3) : content;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Lines ending in CR LF are split on LF and lose their CR here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::wstring> fields(1);
        for (wchar_t c : Utf8ToWide(line)) {
            // "7\tx@y" yields two fields, so NewCount and IconIndex stay unset. Two adjacent tabs
            // give an empty but present field.
            if (c == L'\t') fields.emplace_back();
            else fields.back() += c;
        }
        StandInAccount account;
        std::optional<std::wstring>* slots[] = {&account.id, &account.email, &account.newCount, &account.iconIndex};
        // Fields beyond the fourth are ignored.
        for (size_t i = 0; i < fields.size() && i < 4; ++i) *slots[i] = fields[i];
        accounts.push_back(account);
    }
    return accounts;
}

bool LoadAccounts(const std::wstring& path, std::vector<StandInAccount>& accounts) {
    std::string content;
    // On a read failure the caller's list is left unchanged.
    if (!ReadWholeFile(path, &content)) return false;
    accounts = ParseAccounts(content);
    return true;
}
