// The Win32 side of shared blocks, shared by the plug-in's transport and the message-center
// stand-in: writing a block into a fresh section and announcing it, reading an announced
// block, acknowledging it, and the process-wide set of sent sections awaiting their
// acknowledgement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <functional>

#include <windows.h>

#include "link/protocol.h"
#include "link/shared_block.h"

// Writes data into a fresh section, remembers its handle as outstanding and announces it to
// targetWindow. False when nothing was announced (and nothing is left open). A generated
// name that already exists is never written into: another number is tried instead.
// beforeAnnounce, when given, learns the section's number before the receiver can: a sender
// that records what it sends writes its record before the receiver may look for it.
bool PostSharedBlock(uint32_t byteCount, uint32_t senderWindow, HWND targetWindow, const void* data,
                     uint32_t* sectionNumber = nullptr,
                     const std::function<void(uint32_t sectionNumber)>& beforeAnnounce = nullptr);

// An acknowledgement's handle: closed when it is a section this process sent and has not
// yet seen acknowledged; anything else is left alone. True when a handle was closed.
bool AcknowledgeSentSection(uintptr_t sectionHandle);

// Sent sections still awaiting their acknowledgement: all of them, and those sent from one
// sender window that can still receive their acknowledgement from a receiver that still has
// its window.
size_t OutstandingSectionCount();
size_t OutstandingSectionCount(uint32_t senderWindow);

// The sender window is gone, so acknowledgements of its sections can no longer arrive (the
// same holds for sections whose receiver window is gone, found when counting). They
// stay open for a receiver that has yet to read them, up to kMaxAbandonedSections in the
// process (the oldest are closed beyond that), and are closed at the latest by
// CloseAllSentSections.
void AbandonSentSections(uint32_t senderWindow);

// Closes every sent section still open: at module shutdown, when no acknowledgement can be
// handled any more.
void CloseAllSentSections();

// Replaces the source of section numbers (the performance counter); null restores it.
void SetSectionNumberSource(uint32_t (*source)());

// Replaces the call that creates sections (CreateFileMappingW), so tests can see exactly
// what is asked of the system; null restores it.
using CreateSectionFunction = HANDLE(WINAPI*)(HANDLE, LPSECURITY_ATTRIBUTES, DWORD, DWORD, DWORD, LPCWSTR);
void SetCreateSectionFunction(CreateSectionFunction create);

// One announced block, read from this process's own mapping of the section. The payload is
// copied out only when its announced length lies inside the mapped section.
class SharedBlockReader {
public:
    explicit SharedBlockReader(uint32_t sectionNumber);
    ~SharedBlockReader();
    SharedBlockReader(const SharedBlockReader&) = delete;
    SharedBlockReader& operator=(const SharedBlockReader&) = delete;

    // True when the section opened, its header was read, and the payload is non-empty,
    // within the size limit and inside the section.
    bool hasPayload() const { return hasPayload_; }
    const BlockHeader& header() const { return header_; }
    // The payload where it lies in the view, and its length in bytes; null and 0 when there
    // is none or once released.
    const void* payload() const { return hasPayload_ && view_ ? static_cast<const char*>(view_) + kBlockHeaderSize : nullptr; }
    uint32_t payloadLength() const { return payload() ? header_.payloadLength : 0; }
    // A copy of the payload as UTF-16 text up to its first NUL; empty once released.
    std::wstring text() const;
    const std::wstring& name() const { return name_; }
    // The section's size as the system reports it; 0 when it did not open, is unknown, or
    // was not asked for before Release.
    uint64_t sectionSize() const;

    // Whether the header was read (also when the payload could not be mapped).
    bool hasHeader() const { return hasHeader_; }

    // Unmaps and closes this process's view and handle (once).
    void Release();
    // Release, then post the acknowledgement to the block's sender window carrying its
    // section handle (both 0 when the section did not open).
    void Acknowledge();

private:
    void ReadHeaderOnly();

    std::wstring name_;
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
    BlockHeader header_;
    mutable uint64_t sectionSize_ = 0;
    bool hasHeader_ = false;
    bool hasPayload_ = false;
};
