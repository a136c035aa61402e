#include "link/shared_section.h"

#include <set>

#include "frame/guard.h"
#include "link/protocol.h"

namespace {

std::set<uintptr_t>& Outstanding() {
    static std::set<uintptr_t> handles;
    return handles;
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

bool AcknowledgeSentSection(uintptr_t sectionHandle) {
    if (Outstanding().erase(sectionHandle) == 0) return false;
    CloseHandle(reinterpret_cast<HANDLE>(sectionHandle));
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
        Outstanding().insert(handle);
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
        // Treated like a section that did not open: nothing read, acknowledged with zeros.
        Release();
        return;
    }
    // Sizes come from the system, never from the block: the announced length is checked
    // against what is really mapped. The view ends on a page boundary, a little after the
    // section itself; what lies between is the sender's as much as the section is, and
    // reading it is as safe, so the section's exact size (another trip to the system) is
    // not asked for here.
    const size_t available = ReadableBytes(view_);
    if (!ReadBlockHeader(view_, available, header_)) return;
    const uint32_t length = header_.payloadLength;
    if (length == 0 || length > kMaxReceivedPayload || !PayloadFits(header_, available)) return;
    hasPayload_ = true;
}

std::wstring SharedBlockReader::text() const {
    return payload() ? PayloadText(payload(), payloadLength()) : std::wstring();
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
