// The layout of one shared block, as plain data: the section name built from a section
// number, and the 12-byte header (sender window, sender's section handle, payload length)
// followed by the UTF-16LE payload. No Win32 calls here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/protocol.h"

// "WY_IPC_FILEMAPPING_MAPPING_" and the number printed as a signed 32-bit decimal.
std::wstring FormatSectionName(uint32_t sectionNumber);
// The same into a fixed buffer, for a reader that must not allocate before it acknowledges.
void FormatSectionName(uint32_t sectionNumber, wchar_t (&name)[kSectionNameCapacity]);

struct BlockHeader {
    uint32_t senderWindow = 0;
    uint32_t senderSectionHandle = 0;
    uint32_t payloadLength = 0;
};

// Section size for a payload of byteCount bytes; 0 when it would not fit 32 bits.
uint32_t SectionSizeFor(uint32_t byteCount);

// Writes the header and the payload into block, which holds SectionSizeFor(byteCount) bytes.
void WriteBlock(void* block, const BlockHeader& header, const void* payload);

// Reads the header of a block of which `available` bytes are readable. False when the header
// itself does not fit. The payload length is not checked here (see PayloadFits).
bool ReadBlockHeader(const void* block, size_t available, BlockHeader& header);

// Whether the announced payload lies wholly inside the `available` readable bytes.
bool PayloadFits(const BlockHeader& header, size_t available);

// The payload as UTF-16 text, cut at its first NUL unit. An odd length keeps the last byte
// as the low byte of a final unit.
std::wstring PayloadText(const void* payload, uint32_t length);
