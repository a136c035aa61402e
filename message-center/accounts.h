// The accounts the stand-in reports. An accounts file is UTF-8 text, one account per line:
//   ID <TAB> Email <TAB> NewCount <TAB> IconIndex
// Blank lines and lines starting with '#' are skipped; a field left out (fewer tabs) is left
// out of the message too.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct StandInAccount {
    std::optional<std::wstring> id, email, newCount, iconIndex;
};

// The accounts reported when no file is given.
std::vector<StandInAccount> DefaultAccounts();

// False when the file cannot be read.
bool LoadAccounts(const std::wstring& path, std::vector<StandInAccount>& accounts);

// Parses the content of an accounts file (UTF-8, a leading byte-order mark allowed).
std::vector<StandInAccount> ParseAccounts(const std::string& content);
