/*
 * Encodes and decodes one shared block byte by byte in little-endian order, independent of host
 * alignment. A writer sizes the section with SectionSizeFor, then fills it with WriteBlock. A
 * reader calls ReadBlockHeader, checks PayloadFits, then takes PayloadText.
 */
#include "link/shared_block.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "link/protocol.h"

void FormatSectionName(uint32_t sectionNumber, wchar_t (&name)[kSectionNameCapacity]) {
    // Numbers of 2^31 and above print negative: 0xFFFFFFFF gives a name ending in -1.
    std::swprintf(name, kSectionNameCapacity, kSectionNameFormat, static_cast<int32_t>(sectionNumber));
}

std::wstring FormatSectionName(uint32_t sectionNumber) {
    wchar_t name[kSectionNameCapacity] = {};
    FormatSectionName(sectionNumber, name);
    return name;
}

uint32_t SectionSizeFor(uint32_t byteCount) {
    // Guards the addition: 100 bytes give 112, and anything above UINT32_MAX - 12 gives 0.
    if (byteCount > UINT32_MAX - kBlockHeaderSize) return 0;
    return byteCount + kBlockHeaderSize;
}

namespace {
void PutWord(unsigned char* at, uint32_t value) {
    // 0x11223344 is stored as bytes 44 33 22 11.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
uint32_t GetWord(const unsigned char* at) {
    // The top byte is widened before the 24-bit shift, since a promoted int shifted from 0x80
    // would overflow.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}
}  // namespace

void WriteBlock(void* block, const BlockHeader& header, const void* payload) {
    auto* bytes = static_cast<unsigned char*>(block);
    PutWord(bytes, header.senderWindow);
    PutWord(bytes + 4, header.senderSectionHandle);
    PutWord(bytes + 8, header.payloadLength);
    // A zero length copies nothing, so payload may then be null.
    if (header.payloadLength) std::memcpy(bytes + kBlockHeaderSize, payload, header.payloadLength);
}

bool ReadBlockHeader(const void* block, size_t available, BlockHeader& header) {
    header = BlockHeader();
    if (!block || available < kBlockHeaderSize) return false;
    const auto* bytes = static_cast<const unsigned char*>(block);
    header.senderWindow = GetWord(bytes);
    header.senderSectionHandle = GetWord(bytes + 4);
    header.payloadLength = GetWord(bytes + 8);
    return true;
}

bool PayloadFits(const BlockHeader& header, size_t available) {
    // The subtraction follows the size check, so it cannot wrap: 112 available bytes fit a length
    // of 100 but not 101.
    return available >= kBlockHeaderSize && header.payloadLength <= available - kBlockHeaderSize;
}

std::wstring PayloadText(const void* payload, uint32_t length) {
    // Zeroed units, one more than the payload needs: the copy always ends in a whole NUL.
    std::vector<wchar_t> units(length / 2 + 2, L'\0');
    // A 5-byte payload fills units 0 and 1 and the low byte of unit 2; unit 3 stays zero as the
    // terminator.
    if (length) std::memcpy(units.data(), payload, length);
    return std::wstring(units.data());
}
