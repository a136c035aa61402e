// The texts the benchmark's message center sends, and what the page should get from them.
#pragma once

#include <cstddef>
#include <string>

// An account-list message of `accounts` accounts under the given action name. The first
// three accounts are those of the small notification (one with a non-ASCII address); the
// rest are numbered.
std::wstring AccountListMessage(const wchar_t* action, size_t accounts);

// The list text the page gets for AccountListMessage(_, accounts), as UTF-8.
std::string ExpectedListText(size_t accounts);

// The most accounts whose AccountListMessage still fits maxPayloadBytes.
size_t LargestAccountCount(size_t maxPayloadBytes);
