#include "transcript.h"

#include <cstdio>
#include <cstdlib>

#include "file_text.h"
#include "base/text_conversion.h"

namespace {

// The backslash itself is escaped, so a literal backslash followed by n becomes three characters
// and reads back as itself rather than as a newline.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end is kept as it is. An escape other than t, r or n yields the
        // escaped character, so two backslashes give one.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    // Starts with one field, so an empty line gives a single empty field and n tabs give n+1
    // fields.
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

}  // namespace

std::string FormatTranscriptLine(const TranscriptEntry& entry) {
    return entry.kind + "\t" + std::to_string(entry.sectionNumber) + "\t" + std::to_string(entry.window) + "\t" +
           std::to_string(entry.sectionSize) + "\t" + std::to_string(entry.payloadLength) + "\t" +
           Escape(WideToUtf8(entry.text));
}

bool ParseTranscriptLine(const std::string& line, TranscriptEntry& entry) {
    std::vector<std::string> fields = SplitTabs(line);
    // Escape leaves no tabs in the text, so a correctly written line always has exactly six
    // fields.
    if (fields.size() != 6 || fields[0].empty()) return false;
    entry.kind = fields[0];
    // The numbers are not validated: a non-numeric field reads as 0.
    entry.sectionNumber = static_cast<int32_t>(std::strtol(fields[1].c_str(), nullptr, 10));
    entry.window = static_cast<uint32_t>(std::strtoul(fields[2].c_str(), nullptr, 10));
    entry.sectionSize = std::strtoull(fields[3].c_str(), nullptr, 10);
    entry.payloadLength = static_cast<uint32_t>(std::strtoul(fields[4].c_str(), nullptr, 10));
    entry.text = Utf8ToWide(Unescape(fields[5]));
    return true;
}

bool AppendTranscript(const std::wstring& path, const TranscriptEntry& entry) {
    if (path.empty()) return false;
    // Binary append mode writes "\n" as a single LF and places every write at the end. Closing
    // after each entry lets a reader see it at once.
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (!file) return false;
    std::string line = FormatTranscriptLine(entry) + "\n";
    bool ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // Success needs both the complete write and a successful close.
    return std::fclose(file) == 0 && ok;
}

std::vector<TranscriptEntry> ReadTranscript(const std::wstring& path) {
    std::vector<TranscriptEntry> entries;
    std::string content;
    // A missing or unreadable file gives an empty list, which a polling reader simply sees as no
    // entries yet.
    if (!ReadWholeFile(path, &content)) return entries;
    size_t start = 0, end;
    // Only whole lines: a record being written has no LF yet.
    while ((end = content.find('\n', start)) != std::string::npos) {
        TranscriptEntry entry;
        // A malformed complete line is skipped rather than ending the read.
        if (ParseTranscriptLine(content.substr(start, end - start), entry)) entries.push_back(entry);
        start = end + 1;
    }
    return entries;
}
