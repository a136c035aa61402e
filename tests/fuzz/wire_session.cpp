/*
 * Hosts the plug-in in this process, standing in for both the browser and the message center, so a
 * fuzz case is delivered and judged in one call. Start creates the center window, loads the
 * plug-in, makes an instance and asks it for the account list. The resulting registration request
 * names the plug-in's hidden window. Deliver then writes each case into a named file mapping,
 * posts the data-ready message to that window and pumps the queue. It judges acknowledgements,
 * page calls, requests, nesting and handle counts. g_session routes the center window's messages
 * to the single live session, so sessions must not overlap.
 */
#include "wire_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "process_probe.h"
#include "reference_reading.h"
#include "tinyxml.h"
#include "wire_checks.h"

namespace {

// The wire as the message center knows it, written out here independently of the plug-in.
const wchar_t kCenterTitle[] = L"{533B1D80-9C69-4B7B-912F-2F3B1155923F}";
const wchar_t kCenterClass[] = L"ZezoWireFuzzMessageCenter";
const wchar_t kHiddenClass[] = L"CreateInstanceInZezoDaduzWindowClass";
const wchar_t kHiddenTitle[] = L"{326CBDFC-CB6F-4F86-8F14-EF8EB280DF59}";
const wchar_t kSectionFormat[] = L"WY_IPC_FILEMAPPING_MAPPING_%d";
const UINT kDataReady = 40344;
const UINT kAcknowledge = 40345;
// The header carries the sender window, the section handle and the payload length in bytes, four
// native-order bytes each, with the UTF-16 payload after it.
const uint32_t kHeaderBytes = 12;
// Not const, because NPP_New takes the MIME type as a non-const char pointer.
char kMimeType[] = "application/x-npulozezodaduz";

// The plug-in reads at most this deep; the reference reads far deeper to see the real tree.
const int kPluginDepth = 64;
const int kReferenceDepth = 512;

struct PageFunction {
    const char* name;
    std::vector<NPVariantType> types;
    // Argument positions of the session id and frame, and answer is the plug-in method the page
    // replies through.
    int sessionArg;   // where the session id is, -1: not a navigation request
    int frameArg;
    const char* answer;
};

// Example: onNpOpenUrl takes two strings and two int32 values, with the session at index 1 and the
// frame at index 2. It is answered by SendOpenUrlResult(session, frame).
const PageFunction kPageFunctions[] = {
    {"onNpGetMailInfo", {NPVariantType_String}, -1, -1, nullptr},
    {"onNpOpenUrl", {NPVariantType_String, NPVariantType_String, NPVariantType_Int32, NPVariantType_Int32}, 1, 2,
     "SendOpenUrlResult"},
    {"onNpAutoLoginWebForm",
     {NPVariantType_String, NPVariantType_Int32, NPVariantType_Int32, NPVariantType_String}, 0, 1,
     "SendAutoLoginWebFormResult"},
    {"onNpAutoLoginURL",
     {NPVariantType_String, NPVariantType_String, NPVariantType_Int32, NPVariantType_Int32, NPVariantType_String},
     1, 2, "SendAutoLoginURLResult"},
};

const PageFunction* FindPageFunction(const std::string& name) {
    for (const PageFunction& f : kPageFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

// Set by the constructor and cleared by the destructor. CenterProc reaches the session only
// through it, so a second session would take over every message.
WireSession* g_session = nullptr;

// Both center messages are consumed only while a session exists; otherwise they fall to default
// processing.
LRESULT CALLBACK CenterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_session && message == kDataReady) {
        g_session->OnRequest(lParam);
        return 0;
    }
    if (g_session && message == kAcknowledge) {
        g_session->OnAcknowledge(window, wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The number is printed as signed 32 bits, so 0x80000001 yields a name ending in -2147483647.
std::wstring SectionName(uint32_t number) {
    wchar_t name[64];
    std::swprintf(name, 64, kSectionFormat, static_cast<int32_t>(number));
    return name;
}

std::wstring PluginPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // With no separator in the path, npos plus one wraps to zero and the bare file name is
    // returned.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"zezo_daduz.dll";
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    // Sizes the output first, then converts. An empty text or a failed sizing gives an empty
    // string.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

// Keeps only the first problem found in a block, so the earliest check's message survives.
void Note(BlockOutcome& outcome, const std::string& what) {
    if (outcome.note.empty()) outcome.note = what;
}

}  // namespace

WireSession::WireSession() { g_session = this; }

WireSession::~WireSession() {
    Stop();
    g_session = nullptr;
}

bool WireSession::Start(std::string* why) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CenterProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kCenterClass;
    RegisterClassW(&wc);
    centerWindow_ = CreateWindowExW(0, kCenterClass, kCenterTitle, 0, 0, 0, 10, 10, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    // The plug-in finds the center by this title, so an older window with the same title would
    // receive the traffic instead.
    if (!centerWindow_ || FindWindowW(nullptr, kCenterTitle) != centerWindow_) {
        *why = "another window already carries the message center's title (a message center still running?)";
        return false;
    }
    pageWindow_ = CreateWindowExW(0, L"STATIC", L"wire fuzz page", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);

    // Every call the plug-in makes to one of these page functions passes through OnPageCall and is
    // recorded for Deliver.
    for (const PageFunction& f : kPageFunctions) browser_.pageFunctions.insert(f.name);
    browser_.onPageCall = [this](const PageCall& call) { OnPageCall(call); };

    module_ = LoadLibraryW(PluginPath().c_str());
    if (!module_) {
        *why = "the plug-in beside this program did not load";
        return false;
    }
    auto getEntryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(reinterpret_cast<void*>(GetProcAddress(module_, "NP_GetEntryPoints")));
    auto initialize = reinterpret_cast<NP_InitializeFunc>(reinterpret_cast<void*>(GetProcAddress(module_, "NP_Initialize")));
    // NP_GetEntryPoints reads size to know how much of the table it may fill.
    funcs_.size = sizeof funcs_;
    if (!getEntryPoints || !initialize || getEntryPoints(&funcs_) != NPERR_NO_ERROR ||
        initialize(browser_.table()) != NPERR_NO_ERROR) {
        *why = "the plug-in's entry points refused";
        return false;
    }
    if (funcs_.newp(kMimeType, &npp_, NP_EMBED, 0, nullptr, nullptr, nullptr) != NPERR_NO_ERROR) {
        *why = "NPP_New failed";
        return false;
    }
    instanceMade_ = true;
    NPWindow window = {};
    window.window = pageWindow_;
    window.width = 200;
    window.height = 100;
    funcs_.setwindow(&npp_, &window);
    if (funcs_.getvalue(&npp_, NPPVpluginScriptableNPObject, &scriptable_) != NPERR_NO_ERROR || !scriptable_) {
        *why = "no scriptable object";
        return false;
    }

    // As a page does first: ask for the account list, which registers with the message center.
    NPVariant result;
    std::vector<NPVariant> args = {BoolArg(true)};
    browser_.Invoke(scriptable_, "MailGetInfos", args, &result);
    PumpUntilQuiet();
    // The registration names the hidden window as a decimal handle in the Handle attribute of the
    // root's Sender child. With several requests, the last one that carries it wins.
    for (const Request& request : requests_) {
        TiXmlDocument document;
        document.Parse(Utf8(request.text).c_str(), nullptr, TIXML_ENCODING_UTF8);
        TiXmlHandle sender = TiXmlHandle(document.FirstChildElement()).FirstChildElement("Sender");
        if (const TiXmlElement* element = sender.ToElement()) {
            if (const char* handle = element->Attribute("Handle"))
                hiddenWindow_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoul(handle, nullptr, 10)));
        }
    }
    if (requests_.empty() || !hiddenWindow_) {
        *why = "the plug-in did not register with this process's message center (is the notification "
               "library beside it, and its signing root trusted? tools/test.sh and tools/fuzz.sh see to that)";
        return false;
    }
    if (hiddenWindow_ != FindWindowW(kHiddenClass, kHiddenTitle)) {
        *why = "the registration names a window other than the plug-in's hidden window";
        return false;
    }
    // Drops the registration traffic so the first block sees only its own requests,
    // acknowledgements and page calls.
    requests_.clear();
    acknowledgements_.clear();
    browser_.pageCalls.clear();
    // Mixes in the process id so that workers running side by side start from different section
    // names.
    nextSection_ = 0x5A000000u ^ (GetCurrentProcessId() << 8);
    return true;
}

// The scriptable object and the instance belong to the plug-in, so they are released before
// NP_Shutdown and the unloading of its code. Each step clears its member, so the destructor's Stop
// after an explicit one does nothing.
void WireSession::Stop() {
    if (scriptable_) {
        browser_.table()->releaseobject(scriptable_);
        scriptable_ = nullptr;
    }
    if (instanceMade_) {
        funcs_.destroy(&npp_, nullptr);
        instanceMade_ = false;
    }
    if (module_) {
        if (auto shutdown = reinterpret_cast<NP_ShutdownFunc>(reinterpret_cast<void*>(GetProcAddress(module_, "NP_Shutdown")))) shutdown();
        FreeLibrary(module_);
        module_ = nullptr;
    }
    if (pageWindow_) DestroyWindow(pageWindow_);
    if (centerWindow_) DestroyWindow(centerWindow_);
    pageWindow_ = centerWindow_ = nullptr;
}

// Drains only what is already queued and returns once the queue is empty; it does not wait for
// later posts.
void WireSession::PumpUntilQuiet() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A message posted to no window reaches no window procedure, so it has to be picked out
        // here.
        if (!msg.hwnd && msg.message == kAcknowledge) {
            // Posted to no window: a thread message, still an acknowledgement to count.
            OnAcknowledge(nullptr, msg.wParam);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// lParam carries the announced section number. The region size, in whole pages, bounds the length
// field. For example, a length of 7 is odd and marks the request as not well-formed without
// reading any text.
void WireSession::OnRequest(LPARAM sectionNumber) {
    Request request;
    HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, SectionName(static_cast<uint32_t>(sectionNumber)).c_str());
    uint32_t sender = 0, handle = 0, length = 0;
    if (section) {
        if (const auto* view = static_cast<const uint8_t*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0))) {
            MEMORY_BASIC_INFORMATION info = {};
            VirtualQuery(view, &info, sizeof info);
            // A region shorter than a header leaves text empty and wellFormed set, so the XML
            // check below fails it with "root element expected".
            if (info.RegionSize >= kHeaderBytes) {
                std::memcpy(&sender, view, 4);
                std::memcpy(&handle, view + 4, 4);
                std::memcpy(&length, view + 8, 4);
                if (length % 2 == 0 && length <= info.RegionSize - kHeaderBytes) {
                    request.text.assign(reinterpret_cast<const wchar_t*>(view + kHeaderBytes), length / 2);
                } else {
                    request.wellFormed = false;
                    request.why = "length field beyond the section or odd";
                }
            }
            UnmapViewOfFile(view);
        }
        CloseHandle(section);
    } else {
        request.wellFormed = false;
        request.why = "announced section does not exist";
    }
    if (request.wellFormed) request.wellFormed = IsWellFormedXml(request.text, &request.why);
    requests_.push_back(request);
    // Read, so acknowledged, as the message center does.
    if (sender) PostMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(sender)), kAcknowledge, handle, 0);
}

void WireSession::OnAcknowledge(HWND window, WPARAM handle) { acknowledgements_.push_back({window, handle}); }

void WireSession::OnPageCall(const PageCall& call) {
    const PageFunction* f = FindPageFunction(call.function);
    // The argument-count check also keeps the session and frame indices within args.
    if (!pageAnswers_ || !f || !f->answer || call.args.size() != f->types.size()) return;
    const RecordedValue& session = call.args[f->sessionArg];
    const RecordedValue& frame = call.args[f->frameArg];
    if (session.type != NPVariantType_String || frame.type != NPVariantType_Int32) return;
    // The page hands back what it was given, from inside the call, as pages do.
    NPVariant sessionValue;
    STRINGN_TO_NPVARIANT(session.text.data(), static_cast<uint32_t>(session.text.size()), sessionValue);
    std::vector<NPVariant> args = {sessionValue, IntArg(frame.intValue)};
    NPVariant result;
    // Called from inside the page call, so the plug-in is reentered, as it would be by a page
    // answering at once.
    browser_.Invoke(scriptable_, f->answer, args, &result);
}

// A call is bad when its function is unknown, its argument count or any type differs from the
// table, or any string argument is not valid UTF-8.
void WireSession::CheckPageCalls(BlockOutcome& outcome) const {
    for (const PageCall& call : browser_.pageCalls) {
        ++outcome.pageCalls;
        const PageFunction* f = FindPageFunction(call.function);
        bool good = f && call.args.size() == f->types.size();
        for (size_t i = 0; good && i < call.args.size(); ++i) {
            good = call.args[i].type == f->types[i] &&
                   (call.args[i].type != NPVariantType_String || IsValidUtf8(call.args[i].text));
        }
        if (!good) {
            ++outcome.badPageCalls;
            Note(outcome, "page call " + call.function + " with unexpected arguments or invalid UTF-8");
        }
    }
}

// The plug-in's bound against the parser's own reading of the same text: a message reaches
// the page exactly when the tree the parser builds (read with a far deeper bound) is no
// deeper than the plug-in's.
void WireSession::CheckNesting(const WireCase& c, BlockOutcome& outcome) const {
    const ReferenceReading deep = ReadAsThePluginDoes(c.text, kReferenceDepth);
    const ReferenceReading bounded = ReadAsThePluginDoes(c.text, kPluginDepth);
    const bool withinBound = deep.parsed && deep.depth <= kPluginDepth;
    // The bounded reading must accept exactly the texts within the bound, report too-deep for
    // parsed texts beyond it, and hit its limit whenever the deep reading hit its own.
    if (bounded.parsed != withinBound || (deep.parsed && !withinBound && !bounded.tooDeep) ||
        (deep.tooDeep && !bounded.tooDeep)) {
        ++outcome.nestingDisagreements;
        Note(outcome, "the bounded reading disagrees with the parser's tree (depth " + std::to_string(deep.depth) + ")");
    }
    if (c.marker.empty()) return;
    // The marker should reach the page exactly when the text is within the bound and its OpenURL
    // action carries the marker as URL. Arrival is detected by onNpOpenUrl's first argument,
    // compared as UTF-8.
    const bool expected = withinBound && deep.actionName == L"OpenURL" && deep.url == c.marker;
    bool reached = false;
    const std::string marker = Utf8(c.marker);
    for (const PageCall& call : browser_.pageCalls)
        if (call.function == "onNpOpenUrl" && !call.args.empty() && call.args[0].text == marker) reached = true;
    if (reached != expected) {
        ++outcome.nestingDisagreements;
        Note(outcome, std::string("the plug-in ") + (reached ? "read" : "declined") + " a text whose tree is " +
                          (deep.parsed ? std::to_string(deep.depth) + " deep" : "not a document"));
    }
}

uint32_t WireSession::FreshSectionNumber() { return nextSection_++; }

BlockOutcome WireSession::Deliver(const WireCase& c) {
    BlockOutcome outcome;
    const DWORD started = GetTickCount();
    requests_.clear();
    acknowledgements_.clear();
    browser_.pageCalls.clear();
    browser_.exceptions.clear();
    // OnPageCall reads this during the pump below.
    pageAnswers_ = c.pageAnswers;
    // A negative count means it could not be taken, and growth then stays unreported.
    const int64_t handlesBefore = CountOwnHandles();

    HANDLE section = nullptr;
    uint32_t number = FreshSectionNumber();
    // With size 0 no section is made, yet the number is still announced, so the plug-in looks for
    // a name that does not exist.
    if (c.sectionSize > 0) {
        // ERROR_ALREADY_EXISTS means an existing object was opened, so it is closed and the next
        // number tried, up to 16 times. break skips the loop step, so number stays the name
        // actually created.
        for (int attempt = 0; attempt < 16 && !section; ++attempt, number = FreshSectionNumber()) {
            section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, c.sectionSize,
                                         SectionName(number).c_str());
            if (section && GetLastError() == ERROR_ALREADY_EXISTS) {
                CloseHandle(section);
                section = nullptr;
            }
            if (section) break;
        }
    }
    // The header holds 32 bits, so the window handle is truncated to fit.
    const uint32_t sender = c.senderIsZero ? 0 : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(centerWindow_));
    uint8_t header[kHeaderBytes];
    const uint32_t handleField = c.realHandle ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section)) : c.handleField;
    std::memcpy(header, &sender, 4);
    std::memcpy(header + 4, &handleField, 4);
    std::memcpy(header + 8, &c.lengthField, 4);
    // What a reader finds where the header should be: a section shorter than a header holds
    // only its first bytes, and zeros after them up to the end of its page.
    const uint32_t written = section ? std::min(c.sectionSize, kHeaderBytes) : 0;
    // Example: a 6-byte section gets the four sender bytes and two handle bytes. The rest stays
    // zero, as in the zero-filled page the plug-in reads.
    uint8_t readable[kHeaderBytes] = {};
    std::memcpy(readable, header, written);
    uint32_t ackTarget = 0, ackHandle = 0;
    std::memcpy(&ackTarget, readable, 4);
    std::memcpy(&ackHandle, readable + 4, 4);
    if (section) {
        if (auto* view = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, c.sectionSize))) {
            std::memcpy(view, header, written);
            if (c.sectionSize > kHeaderBytes) {
                size_t room = c.sectionSize - kHeaderBytes;
                // The payload is cut to the room after the header: a 100-byte section holds 88
                // payload bytes, however long the payload is.
                std::memcpy(view + kHeaderBytes, c.payload.data(), std::min(room, c.payload.size()));
            }
            UnmapViewOfFile(view);
        }
        // A whole header names the sender: exactly one acknowledgement. A shorter section
        // may or may not be read as having one, depending on whether the system reports its
        // exact size or whole pages (Wine does the latter); at most one then.
        outcome.expectedAcks = c.sectionSize >= kHeaderBytes ? 1 : 0;
        outcome.maxAcks = 1;
    }

    // Passing through int32 sign-extends the number into lParam; OnRequest casts it back to the
    // same 32 bits.
    PostMessageW(hiddenWindow_, kDataReady, c.dataReadyWParam, static_cast<LPARAM>(static_cast<int32_t>(number)));
    PumpUntilQuiet();
    // Closed only after the pump, because closing the last handle destroys the named section that
    // the plug-in opens during the pump.
    if (section) CloseHandle(section);

    // The system resolves a window handle from its low bits alone (Wine does), so a header
    // cut short can still name this window: compare windows, not numbers.
    HWND expectedTarget = reinterpret_cast<HWND>(static_cast<uintptr_t>(ackTarget));
    if (expectedTarget && IsWindow(expectedTarget)) expectedTarget = GetAncestor(expectedTarget, GA_ROOT);
    for (const auto& ack : acknowledgements_) {
        // Counted only when a section existed and both the window and the handle match what a
        // reader finds in the header.
        if (section && ack.first == expectedTarget && ack.second == ackHandle) {
            ++outcome.acks;
        } else if (!(ack.first == nullptr && ack.second == 0 && !outcome.expectedAcks)) {
            // A block without a readable header cannot name its sender: an acknowledgement
            // posted to no window then is harmless. Anything else matches no block.
            ++outcome.strayAcks;
        }
    }
    if (outcome.Lost()) Note(outcome, "no acknowledgement");
    if (outcome.Duplicated()) Note(outcome, "acknowledged more than once or with a wrong handle");

    CheckPageCalls(outcome);
    for (const Request& request : requests_) {
        ++outcome.requests;
        if (!request.wellFormed) {
            ++outcome.badRequests;
            Note(outcome, "request not well-formed: " + request.why);
        }
    }
    // Only these four classes compare the plug-in's depth bound with the reference readings.
    if (c.kind == MutationClass::Nesting || c.kind == MutationClass::Comments || c.kind == MutationClass::Cdata ||
        c.kind == MutationClass::Structure)
        CheckNesting(c, outcome);

    const int64_t handlesAfter = CountOwnHandles();
    if (handlesBefore >= 0 && handlesAfter >= 0) outcome.handleGrowth = static_cast<long>(handlesAfter - handlesBefore);
    if (outcome.handleGrowth > 0) Note(outcome, "handle count grew by " + std::to_string(outcome.handleGrowth));
    // Unsigned DWORD subtraction gives the right duration even across a GetTickCount wrap.
    outcome.milliseconds = GetTickCount() - started;
    return outcome;
}
