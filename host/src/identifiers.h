// NPIdentifiers as a browser hands them out: one stable handle per distinct string or
// integer for the life of the process.
#pragma once

#include <cstdint>
#include <string>

#include "frame/np_interface.h"

namespace browser {

NPIdentifier StringIdentifier(const char* utf8);
NPIdentifier IntIdentifier(int32_t value);
bool IsStringIdentifier(NPIdentifier id);
// False for an integer identifier or a handle the host never gave out.
bool IdentifierText(NPIdentifier id, std::string* text);
bool IdentifierInt(NPIdentifier id, int32_t* value);

}  // namespace browser
