/*
 * Interns NPAPI identifiers. Each distinct string or integer maps to one heap Identifier that
 * lives as long as the process, so equal names always give the same handle and the plug-in can
 * compare them by pointer. A set of every handle given out lets the lookups reject pointers the
 * host never made.
 */
#include "identifiers.h"

#include <map>
#include <memory>
#include <set>

namespace browser {
namespace {

struct Identifier {
    bool isString;
    std::string text;
    int32_t value;
};

struct Table {
    std::map<std::string, std::unique_ptr<Identifier>> strings;
    std::map<int32_t, std::unique_ptr<Identifier>> ints;
    std::set<const Identifier*> known;  // handles come back from the plug-in: check them
};

Table& Ids() {
    static Table table;
    return table;
}

// A pointer from the plug-in is looked up in known before it is ever dereferenced, so a foreign
// handle gives null instead of being read.
const Identifier* Find(NPIdentifier id) {
    auto* identifier = static_cast<const Identifier*>(id);
    return Ids().known.count(identifier) ? identifier : nullptr;
}

}  // namespace

NPIdentifier StringIdentifier(const char* utf8) {
    if (!utf8) return nullptr;
    // operator[] creates an empty slot the first time a name is seen. The Identifier is built only
    // then, so later calls return the same pointer.
    auto& slot = Ids().strings[utf8];
    if (!slot) {
        slot.reset(new Identifier{true, utf8, 0});
        Ids().known.insert(slot.get());
    }
    return slot.get();
}

NPIdentifier IntIdentifier(int32_t value) {
    auto& slot = Ids().ints[value];
    if (!slot) {
        slot.reset(new Identifier{false, std::string(), value});
        Ids().known.insert(slot.get());
    }
    return slot.get();
}

bool IsStringIdentifier(NPIdentifier id) {
    const Identifier* identifier = Find(id);
    return identifier && identifier->isString;
}

bool IdentifierText(NPIdentifier id, std::string* text) {
    const Identifier* identifier = Find(id);
    if (!identifier || !identifier->isString) return false;
    *text = identifier->text;
    return true;
}

bool IdentifierInt(NPIdentifier id, int32_t* value) {
    const Identifier* identifier = Find(id);
    if (!identifier || identifier->isString) return false;
    *value = identifier->value;
    return true;
}

}  // namespace browser
