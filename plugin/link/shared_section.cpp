#include "link/shared_section.h"

#include <map>

#include "frame/guard.h"
#include "link/protocol.h"

namespace {

struct SentSection {
    HWND receiverWindow;
    uint32_t senderWindow;
    uint64_t sequence;    // order of sending, oldest first
    bool abandoned;       // its sender window is gone
};

std::map<uintptr_t, SentSection>& Outstanding() {
    static std::map<uintptr_t, SentSection> sections;
    return sections;
}

uint64_t g_sendSequence = 0;

void CloseSentSection(std::map<uintptr_t, SentSection>::iterator entry) {
    CloseHandle(reinterpret_cast<HANDLE>(entry->first));
    Outstanding().erase(entry);
}

// Keeps at most kMaxAbandonedSections abandoned sections, closing the oldest first.
void TrimAbandoned() {
    for (;;) {
        size_t abandoned = 0;
        auto oldest = Outstanding().end();
        for (auto entry = Outstanding().begin(); entry != Outstanding().end(); ++entry) {
            if (!entry->second.abandoned) continue;
            ++abandoned;
            if (oldest == Outstanding().end() || entry->second.sequence < oldest->second.sequence) oldest = entry;
        }
        if (abandoned <= kMaxAbandonedSections) return;
        CloseSentSection(oldest);
    }
}

uint32_t CounterSectionNumber() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.LowPart;
}

uint32_t (*g_sectionNumberSource)() = CounterSectionNumber;
CreateSectionFunction g_createSection = CreateFileMappingW;

// The exact size of a section, from the system (the view's extent is rounded to pages).
uint64_t QuerySectionSize(HANDLE section) {
    struct SectionBasicInformation {
        void* baseAddress;
        ULONG attributes;
        LARGE_INTEGER size;
    };
    using NtQuerySectionFunc = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static auto query = reinterpret_cast<NtQuerySectionFunc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySection")));
    if (!query) return 0;
    SectionBasicInformation info = {};
    if (query(section, 0 /* SectionBasicInformation */, &info, sizeof info, nullptr) < 0) return 0;
    return info.size.QuadPart > 0 ? static_cast<uint64_t>(info.size.QuadPart) : 0;
}

// Readable bytes from view to the end of its mapped region.
size_t ReadableBytes(const void* view) {
    MEMORY_BASIC_INFORMATION info = {};
    if (!VirtualQuery(view, &info, sizeof info) || info.State != MEM_COMMIT) return 0;
    const auto* base = static_cast<const char*>(info.BaseAddress);
    const auto* at = static_cast<const char*>(view);
    return info.RegionSize - static_cast<size_t>(at - base);
}

}  // namespace

void SetCreateSectionFunction(CreateSectionFunction create) {
    g_createSection = create ? create : CreateFileMappingW;
}

void SetSectionNumberSource(uint32_t (*source)()) {
    g_sectionNumberSource = source ? source : CounterSectionNumber;
}

size_t OutstandingSectionCount() { return Outstanding().size(); }

size_t OutstandingSectionCount(uint32_t senderWindow) {
    // A receiver whose window is gone (a message center that ended) will acknowledge nothing
    // more: its sections no longer count against the sender.
    bool abandoned = false;
    for (auto& entry : Outstanding()) {
        if (entry.second.abandoned || IsWindow(entry.second.receiverWindow)) continue;
        entry.second.abandoned = true;
        abandoned = true;
    }
    if (abandoned) TrimAbandoned();
    size_t count = 0;
    for (const auto& entry : Outstanding())
        if (entry.second.senderWindow == senderWindow && !entry.second.abandoned) ++count;
    return count;
}

void AbandonSentSections(uint32_t senderWindow) {
    for (auto& entry : Outstanding())
        if (entry.second.senderWindow == senderWindow) entry.second.abandoned = true;
    TrimAbandoned();
}

void CloseAllSentSections() {
    while (!Outstanding().empty()) CloseSentSection(Outstanding().begin());
}

bool AcknowledgeSentSection(uintptr_t sectionHandle) {
    auto entry = Outstanding().find(sectionHandle);
    if (entry == Outstanding().end()) return false;
    CloseSentSection(entry);
    return true;
}

bool PostSharedBlock(uint32_t byteCount, uint32_t senderWindow, HWND targetWindow, const void* data,
                     uint32_t* sectionNumber, const std::function<void(uint32_t)>& beforeAnnounce) {
    const uint32_t size = SectionSizeFor(byteCount);
    if (size == 0 || (byteCount && !data)) return false;
    uint32_t number = g_sectionNumberSource();
    for (int attempt = 0; attempt < kSectionNameAttempts; ++attempt) {
        if (attempt > 0) {
            uint32_t next = g_sectionNumberSource();
            number = next == number ? number + 1 : next;
        }
        std::wstring name = FormatSectionName(number);
        HANDLE section = g_createSection(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                            name.c_str());
        if (!section) return false;
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            // Another message's section (or a foreign one): never write into it.
            CloseHandle(section);
            continue;
        }
        void* view = MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
        if (!view) {
            CloseHandle(section);
            return false;
        }
        BlockHeader header;
        header.senderWindow = senderWindow;
        header.senderSectionHandle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section));
        header.payloadLength = byteCount;
        WriteBlock(view, header, data);
        UnmapViewOfFile(view);

        // The handle stays open until the receiver acknowledges: it keeps the section alive.
        const auto handle = reinterpret_cast<uintptr_t>(section);
        try {
            Outstanding()[handle] = SentSection{targetWindow, senderWindow, ++g_sendSequence, false};
        } catch (...) {
            CloseHandle(section);   // never announced: nothing may keep it
            throw;
        }
        if (beforeAnnounce) beforeAnnounce(number);
        if (!PostMessageW(targetWindow, kDataReadyMessage, kDataReadyWParam,
                          static_cast<LPARAM>(static_cast<int32_t>(number)))) {
            Outstanding().erase(handle);
            CloseHandle(section);
            return false;
        }
        if (sectionNumber) *sectionNumber = number;
        return true;
    }
    return false;
}

SharedBlockReader::SharedBlockReader(uint32_t sectionNumber) {
    // Nothing may throw once the section is open: its header names whom to acknowledge, and
    // an exception would leave the handle open and the sender unanswered.
    wchar_t name[kSectionNameCapacity] = {};
    FormatSectionName(sectionNumber, name);
    Guarded("received block", [&] { name_ = name; });
    mapping_ = OpenFileMappingW(FILE_MAP_READ | SECTION_QUERY, FALSE, name);
    if (!mapping_) mapping_ = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    if (!mapping_) return;
    view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
    if (!view_) {
        // The whole section does not fit (an exhausted address space): the header alone still
        // names the sender, so the block is acknowledged, though its payload goes unread.
        ReadHeaderOnly();
        return;
    }
    // Sizes come from the system, never from the block: the announced length is checked
    // against what is really mapped. The view ends on a page boundary, a little after the
    // section itself; what lies between is the sender's as much as the section is, and
    // reading it is as safe, so the section's exact size (another trip to the system) is
    // not asked for here.
    const size_t available = ReadableBytes(view_);
    if (!ReadBlockHeader(view_, available, header_)) return;
    hasHeader_ = true;
    const uint32_t length = header_.payloadLength;
    if (length == 0 || length > kMaxReceivedPayload || !PayloadFits(header_, available)) return;
    hasPayload_ = true;
}

std::wstring SharedBlockReader::text() const {
    return payload() ? PayloadText(payload(), payloadLength()) : std::wstring();
}

void SharedBlockReader::ReadHeaderOnly() {
    void* header = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kBlockHeaderSize);
    if (!header) return;
    size_t available = ReadableBytes(header);
    if (sectionSize() && sectionSize_ < available) available = static_cast<size_t>(sectionSize_);
    hasHeader_ = ReadBlockHeader(header, available, header_);
    UnmapViewOfFile(header);
}

SharedBlockReader::~SharedBlockReader() { Release(); }

uint64_t SharedBlockReader::sectionSize() const {
    if (!sectionSize_ && mapping_) sectionSize_ = QuerySectionSize(mapping_);
    return sectionSize_;
}

void SharedBlockReader::Release() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
}

void SharedBlockReader::Acknowledge() {
    Release();
    PostMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(header_.senderWindow)), kAcknowledgeMessage,
                 header_.senderSectionHandle, 0);
}
