// The blocks the fuzzer posts to the plug-in: each one made from (seed, case number) alone,
// by one mutation class applied to a notification of the kind the message center sends.
#pragma once

#include <cstdint>
#include <string>

enum class MutationClass {
    LengthField,     // the header's payload length against the real payload
    SectionSize,     // sections smaller than a header, than the payload, page edges, none at all
    Structure,       // markup cut, repeated, swapped, stray tokens inserted
    Entities,        // predefined, numeric, unknown, out-of-range and unterminated references
    Cdata,           // CDATA sections, split, nested, left open
    Comments,        // comments everywhere, "--" inside, left open
    Nesting,         // depth around the bound and far beyond, hidden behind other markup
    Encodings,       // declarations naming other encodings, byte-order marks, open values
    NonAnsi,         // characters outside any ANSI code page, lone and reversed surrogates
    HugeAttributes,  // attribute values and account lists of megabytes
    ActionNames,     // every route, near misses, entity-spelt names, odd field values
    Count
};

const char* ClassName(MutationClass kind);

// The class of a case, without building it (the runner needs it for a case that crashed).
MutationClass ClassOfCase(uint64_t seed, uint64_t caseNumber);

struct WireCase {
    MutationClass kind = MutationClass::Structure;
    std::wstring text;           // the message as composed, before any byte-level change
    std::string payload;         // the bytes after the header (UTF-16LE, possibly altered)
    uint32_t lengthField = 0;    // the header's payload length
    uint32_t sectionSize = 0;    // bytes of the section; 0: no section is made at all
    bool senderIsZero = false;   // the header names no sender window
    bool realHandle = true;      // the header carries the section's real handle
    uint32_t handleField = 0;    // what it carries otherwise
    uint32_t dataReadyWParam = 39169;
    // Nesting cases: the "OpenURL" that the message carries, which reaches the page exactly
    // when the parser reads the message.
    std::wstring marker;
    // Whether the page answers a navigation request (with what it was given) from inside
    // the page call.
    bool pageAnswers = false;
};

WireCase MakeCase(uint64_t seed, uint64_t caseNumber);

// A well-formed notification of every kind in turn, nothing hostile about it: what a worker
// plays before counting, so that what the system sets up on first use is not taken for a
// leak of the first case to need it.
WireCase MakeWarmUpCase(uint64_t number);

// The payload as UTF-16LE bytes.
std::string Utf16Bytes(const std::wstring& text);
