// The message-center stand-in's transcript: one line per block it received or sent, so that
// tests and page developers can see exactly what went over the wire.
//
// Format: UTF-8 text, one record per line (LF), six fields separated by TAB:
//   kind            "received" (a block read from a section announced to the stand-in),
//                   "unreadable" (announced, but no payload could be read: section missing,
//                   length 0, too long or beyond the section), "sent" (a notification
//                   or answer the stand-in sent), or "acknowledged" (the receiver of a sent
//                   block acknowledged it: only the section number is filled, 0 when the
//                   handle named no block the stand-in knows)
//   section number  signed 32-bit decimal, as in the section name
//   window          decimal 32-bit window value: the block's sender (word 0) for received
//                   and unreadable records, the target window for sent records
//   section size    the section's size in bytes as the system reports it (0 if unknown)
//   payload length  word 2 of the block, in bytes
//   text            the payload text, with \ TAB CR LF written as \\ \t \r \n
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TranscriptEntry {
    std::string kind;
    int32_t sectionNumber = 0;
    uint32_t window = 0;
    uint64_t sectionSize = 0;
    uint32_t payloadLength = 0;
    std::wstring text;
};

constexpr char kTranscriptReceived[] = "received";
constexpr char kTranscriptUnreadable[] = "unreadable";
constexpr char kTranscriptSent[] = "sent";
constexpr char kTranscriptAcknowledged[] = "acknowledged";

// The record as one line, without its LF.
std::string FormatTranscriptLine(const TranscriptEntry& entry);
// False for a line that is not a record.
bool ParseTranscriptLine(const std::string& line, TranscriptEntry& entry);

// Appends one record (opened, written and closed at once, so readers see whole lines).
bool AppendTranscript(const std::wstring& path, const TranscriptEntry& entry);
// Every record of the file; empty when it does not exist.
std::vector<TranscriptEntry> ReadTranscript(const std::wstring& path);
