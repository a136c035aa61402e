/*
 * Builds the fuzzer's wire cases. For each case, MakeCase seeds a FuzzRandom with the seed and the
 * case number, draws a mutation class, composes a message-center notification through
 * BaseNotification and Notification, and then damages or replaces parts of it as that class
 * prescribes. FillPayload turns the text into UTF-16LE bytes with a length field and a section
 * size that match it; the LengthField and SectionSize classes then overwrite those numbers.
 * ClassOfCase makes the same first draw from a generator built the same way. MakeWarmUpCase builds
 * undamaged cases with seed 0 and cycles through the routes.
 */
#include "wire_cases.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "fuzz_random.h"
#include "link/xml_text.h"

namespace {

// Bytes that come before the payload in a section; FillPayload adds them to the payload length to
// get the section size.
constexpr uint32_t kHeaderBytes = 12;
constexpr uint32_t kPayloadLimit = 31457280;   // what the plug-in reads at most

// ClassName indexes this array by the MutationClass value, so the order must follow the enum; the
// static_assert checks only the count.
const char* const kClassNames[] = {"length field", "section size", "structure", "entities",
                                   "CDATA", "comments", "nesting", "encodings",
                                   "non-ANSI, surrogates", "huge attributes", "action names"};
static_assert(sizeof kClassNames / sizeof kClassNames[0] == static_cast<size_t>(MutationClass::Count),
              "one name per class");

// Action names for notifications. MakeWarmUpCase walks through them in order by case number, so
// every run of warm-up cases covers each of them.
const wchar_t* const kRoutes[] = {L"OnSysDBReload", L"OnSysRestart", L"OnMailAccountChanged",
                                  L"Mail_GetAccountListResult", L"OnMailReceived", L"OpenURL",
                                  L"SetCookie", L"AutoLoginWebForm", L"AutoLoginURL",
                                  L"OnAccountChanged", L"SomethingElse"};

// Texts for numeric attributes: plain integers, the 32-bit limits, values beyond them, and forms
// that are not plain decimal.
const wchar_t* const kNumberTexts[] = {L"", L"0", L"12", L"-3", L" 12x", L"+7", L"-", L"99999999999",
                                       L"-99999999999", L"2147483647", L"-2147483648", L"0x10",
                                       L"abc", L"1e3", L"\t 42"};

std::wstring Repeat(const std::wstring& unit, size_t count) {
    std::wstring text;
    text.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i) text += unit;
    return text;
}

// The bound excludes the array's terminating NUL, so a word is 1 to maxLength characters and never
// contains a NUL.
std::wstring PlainWord(FuzzRandom& rng, uint32_t maxLength = 12) {
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./:?=";
    std::wstring word;
    uint32_t length = rng.Between(1, maxLength);
    for (uint32_t i = 0; i < length; ++i) word += letters[rng.Below(sizeof letters / sizeof letters[0] - 1)];
    return word;
}

// Characters that no ANSI code page holds, or that UTF-16 itself does not allow alone.
std::wstring OddCharacters(FuzzRandom& rng, uint32_t count) {
    // Each draw appends a whole piece, so a count of n can give more than n UTF-16 units, since
    // some pieces are pairs or surrogate pairs.
    static const wchar_t* const pieces[] = {
        L"\u4e2d\u6587", L"\u0416\u0451", L"\u00e9\u00fc\u00df", L"\U0001F600", L"\U00010348",
        L"\xD800", L"\xDBFF", L"\xDC00", L"\xDFFF", L"\xDC00\xD800", L"\xFFFE", L"\xFFFF",
        L"\x0001", L"\x001F", L"\x007F", L"\x0085", L"\xFEFF", L"\x200E", L"\x2028", L"\xE000",
        L"\xFFFD", L"\u3000", L"\u05D0", L"\x0009", L"\x000A", L"\x000D", L"a", L" ", L"'", L"\"",
    };
    std::wstring text;
    for (uint32_t i = 0; i < count; ++i) text += rng.Pick(pieces);
    return text;
}

// The pieces mix valid, out-of-range, malformed and unterminated references. Callers insert them
// without escaping, so the parser sees them as written.
std::wstring EntityText(FuzzRandom& rng, uint32_t count) {
    static const wchar_t* const pieces[] = {
        L"&amp;", L"&lt;", L"&gt;", L"&apos;", L"&quot;", L"&#65;", L"&#x4E2D;", L"&#0;",
        L"&#xD800;", L"&#xDFFF;", L"&#xFFFE;", L"&#x110000;", L"&#99999999999999;", L"&#-1;",
        L"&#x;", L"&#;", L"&foo;", L"&", L"&amp", L"&#x1F600;", L"&#1;", L"&#xFEFF;", L"&#x0A;",
        L"&#13;", L"&#x41", L"&#X41;", L"&lt", L"&#0000000000065;", L"x", L" ",
    };
    std::wstring text;
    for (uint32_t i = 0; i < count; ++i) text += rng.Pick(pieces);
    return text;
}

// A notification as the message center writes one; each part can be replaced.
struct Notification {
    std::wstring declaration = L"<?xml version='1.0'?>";
    std::wstring before;                 // between the declaration and the root
    std::wstring rootName = L"MessageCenter";
    std::wstring actionName;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;   // values as written
    bool hasData = false;
    std::wstring data;                   // the Data element's content as written
    std::wstring inside;                 // after Data, inside the root
    std::wstring after;                  // after the root

    // The parts follow a fixed order: declaration, before, root open, a fixed Sender element,
    // Action and its attributes, optional Data, inside, root close, after. Values go between
    // single quotes without escaping, so callers escape them or deliberately leave them raw.
    std::wstring Compose() const {
        std::wstring text = declaration + before + L"<" + rootName + L">\r\n         " +
                            L"<Sender Handle='4660' AppName='MessageCenter'/>\r\n         " +
                            L"<Action Name='" + actionName + L"'";
        for (const auto& a : attributes) text += L" " + a.first + L"='" + a.second + L"'";
        text += L"/>";
        if (hasData) text += L"\r\n         <Data>" + data + L"</Data>";
        text += inside + L"\r\n</" + rootName + L">" + after;
        return text;
    }
};

using ValueSource = std::wstring (*)(FuzzRandom&);

std::wstring PlainValue(FuzzRandom& rng) { return EscapeXml(PlainWord(rng, 24)); }
std::wstring OddValue(FuzzRandom& rng) {
    // Written out raw, but never with a raw quote or markup character that would only make
    // the message malformed (the structure class does that).
    std::wstring raw = OddCharacters(rng, rng.Between(1, 8));
    return EscapeXml(raw);
}
// Not escaped, unlike the other two sources, so the references reach the parser as references.
std::wstring EntityValue(FuzzRandom& rng) { return EntityText(rng, rng.Between(1, 8)); }

// NewCount is a number text half of the time and a value from the source otherwise. One account in
// eight is followed by an unrelated element, and a count of 0 gives empty Data content.
std::wstring AccountList(FuzzRandom& rng, ValueSource value, uint32_t count) {
    std::wstring data;
    for (uint32_t i = 0; i < count; ++i) {
        data += L"<Account ID='" + value(rng) + L"' Email='" + value(rng) + L"' NewCount='" +
                (rng.OneIn(2) ? std::wstring(rng.Pick(kNumberTexts)) : value(rng)) + L"' IconIndex='" +
                value(rng) + L"'/>";
        if (rng.OneIn(8)) data += L"<Other x='1'/>";
    }
    return data;
}

// A notification for one of the routes (or none), its fields from `value`.
Notification BaseNotification(FuzzRandom& rng, ValueSource value) {
    Notification n;
    n.actionName = rng.Pick(kRoutes);
    // SessionID is always present; one time in three it is the literal init.
    n.attributes.push_back({L"SessionID", rng.OneIn(3) ? std::wstring(L"init") : value(rng)});
    // Only the two URL routes get a URL attribute.
    if (n.actionName == L"OpenURL" || n.actionName == L"AutoLoginURL") n.attributes.push_back({L"URL", value(rng)});
    if (!rng.OneIn(4)) n.attributes.push_back({L"FrameID", rng.OneIn(2) ? std::wstring(rng.Pick(kNumberTexts)) : value(rng)});
    if (!rng.OneIn(4)) n.attributes.push_back({L"OpenType", rng.OneIn(2) ? std::wstring(rng.Pick(kNumberTexts)) : value(rng)});
    // Both mail routes always get Data holding rng.Below(6) accounts, possibly none.
    if (n.actionName == L"Mail_GetAccountListResult" || n.actionName == L"OnMailReceived") {
        n.hasData = true;
        n.data = AccountList(rng, value, rng.Below(6));
    } else if (n.actionName == L"AutoLoginWebForm" || n.actionName == L"AutoLoginURL" || rng.OneIn(4)) {
        n.hasData = true;
        n.data = rng.OneIn(6) ? std::wstring() : value(rng);
    }
    return n;
}

// The empty token stands for a NUL unit, which ends the text for the plug-in.
std::wstring Token(const wchar_t* token) { return *token ? std::wstring(token) : std::wstring(1, L'\0'); }

// Applies 1 to 4 edits at random positions: truncate, delete, duplicate a span, insert a token,
// replace one unit with a token, or move a span. The loop stops once the text is empty, so a
// position is only drawn from a nonempty text.
std::wstring Mutated(FuzzRandom& rng, std::wstring text) {
    static const wchar_t* const tokens[] = {
        L"<", L">", L"</", L"/>", L"'", L"\"", L"=", L"<a>", L"</a>", L"</MessageCenter>", L"<!--",
        L"-->", L"<![CDATA[", L"]]>", L"<?", L"?>", L"&", L"&amp;", L"<Action Name='OpenURL'/>",
        L"<Data>", L"</Data>", L"<?xml version='1.0'?>", L" x='1'", L"", L"\xD800", L"<!",
        L"<MessageCenter>", L"\r\n", L" ", L"<Account ID='9'/>",
    };
    const uint32_t edits = rng.Between(1, 4);
    for (uint32_t e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = rng.Below(static_cast<uint32_t>(text.size()));
        // The span is clipped to the end of the text: with a size of 100, a position of 90 and a
        // drawn size of 40, the span is 10.
        const size_t span = std::min<size_t>(rng.LogSize(64), text.size() - at);
        switch (rng.Below(6)) {
        case 0: text.resize(at); break;
        case 1: text.erase(at, span); break;
        case 2: text.insert(at, text.substr(at, span)); break;
        case 3: text.insert(at, Token(rng.Pick(tokens))); break;
        case 4: text.replace(at, 1, Token(rng.Pick(tokens))); break;
        default: {
            std::wstring moved = text.substr(at, span);
            text.erase(at, span);
            // The position is drawn from size+1 places after the erase, so the moved span can also
            // land at the very end.
            text.insert(rng.Below(static_cast<uint32_t>(text.size() + 1)), moved);
        }
        }
    }
    return text;
}

// Joins 1 to 5 pieces, among them unterminated, nested, split and lower-case sections, and
// sections that enclose closing tags of the message.
std::wstring CdataText(FuzzRandom& rng) {
    static const wchar_t* const pieces[] = {
        L"<![CDATA[plain]]>", L"<![CDATA[<a><b></Data></MessageCenter>]]>", L"<![CDATA[]]>",
        L"<![CDATA[x]]]]><![CDATA[>y]]>", L"<![CDATA[<![CDATA[x]]>]]>", L"<![CDATA[&amp;&#0;&foo;]]>",
        L"<![CDATA[\u4e2d\U0001F600]]>", L"<![CDATA[left open", L"<![CDATA[", L"]]>", L"<![cdata[x]]>",
        L"<![CDATA[--><!--]]>", L"text", L"&lt;![CDATA[x]]&gt;", L"<![CDATA[\r\n\t]]>",
    };
    std::wstring text;
    const uint32_t count = rng.Between(1, 5);
    for (uint32_t i = 0; i < count; ++i) text += rng.Pick(pieces);
    return text;
}

std::wstring CommentText(FuzzRandom& rng) {
    static const wchar_t* const comments[] = {
        L"<!-- a comment -->", L"<!--<Action Name='OpenURL'/></Data></MessageCenter>-->", L"<!---->",
        L"<!-- -- -->", L"<!-- --->", L"<!--->", L"<!-->", L"<!-- left open", L"<!--", L"-->",
        L"<!--\u4e2d\xD800-->", L"<!-- <![CDATA[ -->", L"<!-- ]]> -->", L"<! -- x -->",
    };
    return rng.Pick(comments);
}

// Places `insert` at a random boundary between markup ('>' followed by anything).
std::wstring InsertAtBoundary(FuzzRandom& rng, const std::wstring& text, const std::wstring& insert) {
    // The start and the end are always candidates, and each '>' adds the position after it,
    // including a '>' inside a value. For "<a><b>" the list is 0, 6, 3, 6, so the end is drawn
    // twice as often.
    std::vector<size_t> boundaries = {0, text.size()};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == L'>') boundaries.push_back(i + 1);
    size_t at = boundaries[rng.Below(static_cast<uint32_t>(boundaries.size()))];
    return text.substr(0, at) + insert + text.substr(at);
}

// Nesting: the message's first child is an "OpenURL" carrying a marker; the depth lies
// around the bound or far beyond, sometimes behind markup that the parser does not read as
// elements (or does, against appearances).
std::wstring NestingText(FuzzRandom& rng, const std::wstring& marker) {
    // The action carries the marker as its URL, and the nested elements follow it inside the same
    // root.
    const std::wstring head = L"<MessageCenter><Action Name='OpenURL' URL='" + marker + L"' SessionID='n' FrameID='1'/>";
    // Half the time the depth is 60 to 68; otherwise it is a log-scaled size up to 200000. It is
    // raised to at least 2 so that levels is at least 1.
    uint32_t depth = rng.OneIn(2) ? rng.Between(60, 68) : rng.LogSize(200000);
    if (depth < 2) depth = 2;
    const uint32_t levels = depth - 1;   // below the root
    // One case in eight leaves the levels open, with no closing tags.
    const bool closed = !rng.OneIn(8);
    static const wchar_t* const names[] = {L"a", L"b", L"Data", L"_x", L"\u4e2d"};
    const std::wstring name = rng.Pick(names);
    std::wstring open = Repeat(L"<" + name + L">", levels);
    std::wstring close = closed ? Repeat(L"</" + name + L">", levels) : std::wstring();
    // Markup that would add elements or close unopened ones if the parser read it as markup where
    // it sits.
    const std::wstring tags = Repeat(L"<c>", rng.LogSize(2000)) + Repeat(L"</a>", rng.Below(20));

    // Cases 0 and 1 take two draws in ten, case 2 takes one, and the wrapped variants take the
    // other seven.
    switch (rng.Below(10)) {
    case 0:   // what a declaration's quoted value hides, in each spelling
    case 1: {
        static const wchar_t* const starts[] = {L"<?xml version='?><r x='", L"<?xml version=\"?><r x=\"",
                                                L"<?XML version='?><r x='",
                                                L"<?xml version='1.0' encoding='UTF-8?><r x='"};
        const wchar_t* start = rng.Pick(starts);
        // The closing quote matches the quote that opened the attribute value in the chosen start.
        // These variants contain neither the head nor the marker.
        const wchar_t quote = std::wcschr(start, L'"') ? L'"' : L'\'';
        return start + Repeat(L"<a>", rng.LogSize(40000)) + quote + L"/>";
    }
    case 2:   // markup inside a declaration's value before a document of that depth
        // The tags sit inside the encoding value, followed by a real document of the drawn depth.
        return L"<?xml version='1.0' encoding='" + tags + L"'?>" + head + open + close + L"</MessageCenter>";
    default: {
        static const wchar_t* const wrappers[][2] = {
            {L"<!--", L"-->"}, {L"<![CDATA[", L"]]>"}, {L"<h x='", L"'/>"}, {L"<h x=\"", L"\"/>"},
            {L"<?pi ", L"?>"}, {L"<!X ", L">"}, {L"<?xml version='", L"'?>"}, {L"<h x=", L"/>"},
        };
        const auto& wrapper = rng.Pick(wrappers);
        // With 5 levels and a split of 2, there are two real opens, then the wrapped tags, then
        // three real opens, then all five closes if closed.
        const uint32_t split = rng.Below(levels + 1);
        // Real levels, then the wrapped tags, then the rest of the real levels.
        return head + Repeat(L"<" + name + L">", split) + wrapper[0] + tags + wrapper[1] +
               Repeat(L"<" + name + L">", levels - split) + close + L"</MessageCenter>";
    }
    }
}

// Declarations naming UTF-8, UTF-16 and legacy encodings, bogus or broken ones, duplicates, and
// byte-order-mark prefixes in both byte orders.
std::wstring EncodingDeclaration(FuzzRandom& rng) {
    static const wchar_t* const declarations[] = {
        L"<?xml version='1.0' encoding='UTF-8'?>", L"<?xml version='1.0' encoding='utf-16'?>",
        L"<?xml version='1.0' encoding='UTF-16LE'?>", L"<?xml version='1.0' encoding='gb2312'?>",
        L"<?xml version='1.0' encoding='GBK'?>", L"<?xml version='1.0' encoding='ISO-8859-1'?>",
        L"<?xml version='1.0' encoding='windows-1252'?>", L"<?xml version='1.0' encoding='Shift_JIS'?>",
        L"<?xml version='1.0' encoding='x-bogus'?>", L"<?xml version='1.0' encoding=''?>",
        L"<?xml version='1.0' encoding='UTF-8?>", L"<?xml version='1.0' encoding=\"UTF-8'?>",
        L"<?xml encoding='UTF-8'?>", L"<?xml version='1.0' standalone='yes'?>", L"<?xml?>",
        L"<?XML VERSION='1.0'?>", L"<?xml version='1.0'?><?xml version='1.0'?>", L"\xFEFF<?xml version='1.0'?>",
        L"\xFEFF", L"\xFFFE<?xml version='1.0'?>", L"<?xml version='1.0' encoding='UTF-8'", L"",
    };
    return rng.Pick(declarations);
}

// A text of 10 units gives 20 payload bytes, a length field of 20 and a section size of 32. An
// empty payload still gets a section of header plus 2 bytes.
void FillPayload(WireCase& c, const std::wstring& text) {
    c.text = text;
    c.payload = Utf16Bytes(text);
    c.lengthField = static_cast<uint32_t>(c.payload.size());
    c.sectionSize = kHeaderBytes + c.lengthField;
    if (c.lengthField == 0) c.sectionSize = kHeaderBytes + 2;
}

}  // namespace

// kind must be one of the named classes; Count has no entry and is not checked.
const char* ClassName(MutationClass kind) { return kClassNames[static_cast<size_t>(kind)]; }

MutationClass ClassOfCase(uint64_t seed, uint64_t caseNumber) {
    FuzzRandom rng(seed, caseNumber);
    return static_cast<MutationClass>(rng.Below(static_cast<uint32_t>(MutationClass::Count)));
}

// Low byte first: U+4E2D becomes the bytes 2D then 4E. Only the low 16 bits of each wchar_t are
// kept.
std::string Utf16Bytes(const std::wstring& text) {
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((text[i] >> 8) & 0xFF);
    }
    return bytes;
}

// The route is replaced after BaseNotification has drawn attributes and Data for its own pick, and
// those stay. Number 4 selects OnMailReceived, so its Data is replaced by 200 accounts; even
// numbers also set pageAnswers.
WireCase MakeWarmUpCase(uint64_t number) {
    FuzzRandom rng(0, number);
    Notification n = BaseNotification(rng, PlainValue);
    n.actionName = kRoutes[number % (sizeof kRoutes / sizeof kRoutes[0])];
    if (n.actionName == L"OnMailReceived") {
        n.hasData = true;
        n.data = AccountList(rng, PlainValue, 200);
    }
    WireCase c;
    c.pageAnswers = number % 2 == 0;
    FillPayload(c, n.Compose());
    return c;
}

// The first draw is the class, matching ClassOfCase, and the second is pageAnswers; every later
// draw depends on the class.
WireCase MakeCase(uint64_t seed, uint64_t caseNumber) {
    FuzzRandom rng(seed, caseNumber);
    WireCase c;
    c.kind = static_cast<MutationClass>(rng.Below(static_cast<uint32_t>(MutationClass::Count)));
    c.pageAnswers = rng.OneIn(2);

    switch (c.kind) {
    case MutationClass::LengthField: {
        FillPayload(c, BaseNotification(rng, PlainValue).Compose());
        // Lengths around the true byte count: a count of 400 offers 399, 401, 398, 402, 4496 and
        // 200, besides the extremes, the limit and a random value.
        const uint32_t real = c.lengthField;
        const uint32_t lengths[] = {0, 1, real - 1, real + 1, real - 2, real + 2, real + 4096, real / 2,
                                    c.sectionSize - kHeaderBytes + 1, 0xFFFFFFFFu, 0x80000000u,
                                    kPayloadLimit, kPayloadLimit + 1, static_cast<uint32_t>(rng.Next())};
        c.lengthField = rng.Pick(lengths);
        // Independently of the length, one case in sixteen zeroes the sender, one in eight writes
        // a random handle in place of the real one, and one in four sends a random wParam.
        if (rng.OneIn(16)) c.senderIsZero = true;
        if (rng.OneIn(8)) {
            c.realHandle = false;
            c.handleField = static_cast<uint32_t>(rng.Next());
        }
        if (rng.OneIn(4)) c.dataReadyWParam = static_cast<uint32_t>(rng.Next());
        break;
    }
    case MutationClass::SectionSize: {
        FillPayload(c, BaseNotification(rng, PlainValue).Compose());
        const uint32_t full = c.sectionSize;
        // Sizes shorter than the header, around a 4096-byte page, large fixed sizes, and the exact
        // and off-by-one full size.
        const uint32_t sizes[] = {0, 1, 4, 8, 11, kHeaderBytes, full - 1, full - 2, full / 2 + 1, 4095, 4096,
                                  4097, 4096 - kHeaderBytes, 65536, 1u << 20, 16u << 20, full + 1, full};
        c.sectionSize = rng.Pick(sizes);
        // Half of the zero picks become 1 to 11, a section shorter than the header but not empty.
        if (c.sectionSize == 0 && rng.OneIn(2)) c.sectionSize = rng.Between(1, kHeaderBytes - 1);
        break;
    }
    case MutationClass::Structure:
        FillPayload(c, Mutated(rng, BaseNotification(rng, PlainValue).Compose()));
        break;
    case MutationClass::Entities: {
        // Attribute values are raw references. Half the time the Data also gains 1 to 20 reference
        // pieces appended to whatever it already held.
        Notification n = BaseNotification(rng, EntityValue);
        if (rng.OneIn(2)) {
            n.hasData = true;
            n.data += EntityText(rng, rng.Between(1, 20));
        }
        FillPayload(c, n.Compose());
        break;
    }
    case MutationClass::Cdata: {
        Notification n = BaseNotification(rng, PlainValue);
        if (rng.OneIn(3)) n.actionName = rng.OneIn(2) ? L"AutoLoginWebForm" : L"AutoLoginURL";
        n.hasData = true;
        // Either the CDATA replaces the Data content, or it goes between two copies of the
        // existing content, which may be empty.
        n.data = rng.OneIn(2) ? CdataText(rng) : n.data + CdataText(rng) + n.data;
        std::wstring text = n.Compose();
        if (rng.OneIn(3)) text = InsertAtBoundary(rng, text, CdataText(rng));
        FillPayload(c, text);
        break;
    }
    case MutationClass::Comments: {
        std::wstring text = BaseNotification(rng, PlainValue).Compose();
        const uint32_t count = rng.Between(1, 4);
        // The boundaries are found again on each pass, so a later comment can land right after an
        // earlier comment's closing '>'.
        for (uint32_t i = 0; i < count; ++i) text = InsertAtBoundary(rng, text, CommentText(rng));
        FillPayload(c, text);
        break;
    }
    case MutationClass::Nesting:
        // Built from the case number, so the marker is unique within a run and is stored in the
        // case as well as in the text.
        c.marker = L"nest-" + std::to_wstring(caseNumber);
        FillPayload(c, NestingText(rng, c.marker));
        break;
    case MutationClass::Encodings: {
        // Half the cases use raw-range escaped odd values. One in six also gets a second
        // declaration after the root.
        Notification n = BaseNotification(rng, rng.OneIn(2) ? OddValue : PlainValue);
        n.declaration = EncodingDeclaration(rng);
        if (rng.OneIn(6)) n.after = EncodingDeclaration(rng);
        FillPayload(c, n.Compose());
        break;
    }
    case MutationClass::NonAnsi: {
        Notification n = BaseNotification(rng, OddValue);
        // Odd characters used as an attribute name, and in the next line as a prefix of the root
        // name, which changes both the open and the close tag.
        if (rng.OneIn(8)) n.attributes.push_back({OddCharacters(rng, 2), L"v"});   // as a name
        if (rng.OneIn(8)) n.rootName = OddCharacters(rng, 1) + n.rootName;
        if (rng.OneIn(4)) {
            n.hasData = true;
            n.data += OddCharacters(rng, rng.Between(1, 40));   // raw, markup characters included
        }
        FillPayload(c, n.Compose());
        break;
    }
    case MutationClass::HugeAttributes: {
        Notification n = BaseNotification(rng, PlainValue);
        switch (rng.Below(3)) {
        case 0: {
            // Now and then a message just within the size the plug-in reads, or just beyond.
            const uint32_t units = rng.OneIn(256) ? kPayloadLimit / 2 - 400 + rng.Below(800) : rng.LogSize(1u << 20);
            const std::wstring big = Repeat(rng.OneIn(2) ? L"x" : L"\u4e2d", units);
            // The large text replaces the Data content one time in three, or whenever there are no
            // attributes; otherwise it replaces a random attribute's value.
            if (n.attributes.empty() || rng.OneIn(3)) {
                n.hasData = true;
                n.data = big;
            } else {
                n.attributes[rng.Below(static_cast<uint32_t>(n.attributes.size()))].second = big;
            }
            break;
        }
        case 1:
            n.actionName = rng.OneIn(2) ? L"OnMailReceived" : L"Mail_GetAccountListResult";
            n.hasData = true;
            // A mail route with up to LogSize(20000) accounts.
            n.data = AccountList(rng, PlainValue, rng.LogSize(20000));
            break;
        default: {
            const uint32_t count = rng.LogSize(2000);   // the parser checks each name against all before
            // Names a0, a1, … are all distinct, so the parser accepts them but compares each new
            // name against every earlier one.
            for (uint32_t i = 0; i < count; ++i) n.attributes.push_back({L"a" + std::to_wstring(i), L"v"});
        }
        }
        FillPayload(c, n.Compose());
        break;
    }
    case MutationClass::ActionNames:
    // Count shares this branch, so the switch handles every enumerator.
    case MutationClass::Count: {
        Notification n = BaseNotification(rng, rng.OneIn(2) ? OddValue : PlainValue);
        const std::wstring route = rng.Pick(kRoutes);
        static const wchar_t* const spellings[] = {L"OPENURL", L"openurl", L" OpenURL", L"OpenURL ", L"Open&#85;RL",
                                                   L"Open&#x55;RL", L"", L"&#0;", L"OpenURL&#0;", L"\u4e2d",
                                                   L"Mail_GetAccountListResult\xD800", L"OnSysRestart\t"};
        // Four ways: a plain route, a near-miss spelling, the route repeated up to LogSize(20000)
        // times, or escaped odd characters ahead of the route.
        switch (rng.Below(4)) {
        case 0: n.actionName = route; break;
        case 1: n.actionName = rng.Pick(spellings); break;
        case 2: n.actionName = Repeat(route, rng.LogSize(20000)); break;
        default: n.actionName = EscapeXml(OddCharacters(rng, 3)) + route;
        }
        if (rng.OneIn(4)) n.before = L"<!-- before -->";
        if (rng.OneIn(4)) n.inside = L"<Action Name='OpenURL' URL='second'/>";   // only the first counts
        FillPayload(c, n.Compose());
        break;
    }
    }
    return c;
}
