// Finding the plug-in for a MIME type as a browser on Windows does: the MozillaPlugins
// registrations of the current user, then of the machine; the version resource of each
// registered file lists the types it handles ("MIMEType", several separated by '|'), and the
// first file that lists the type is taken.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

struct PluginCandidate {
    std::string registration;  // e.g. HKCU\Software\MozillaPlugins\@vendor.com/Name,version=1.0
    std::wstring path;         // its Path value, environment variables expanded
    bool taken = false;
    std::string reason;        // why it was taken or skipped
};

struct PluginDiscovery {
    std::vector<PluginCandidate> candidates;  // in the order they were looked at
    int taken = -1;                           // index of the one taken, -1 for none
    std::string mimeType;                     // the type as the taken file spells it
};

PluginDiscovery DiscoverPlugin(const std::string& mimeType);

// Whether a '|'-separated MIMEType list holds the type (ASCII case ignored, as for any MIME
// type; blanks around entries ignored); `spelled` gets the entry as the list writes it.
bool MimeListHas(const std::string& list, const std::string& mimeType, std::string* spelled);

// The plug-in file and MIME type the options ask for: by discovery for --type (each candidate
// reported on stdout when `report`), otherwise the --plugin path or the default file, with
// an empty type (the caller reads it from the file). False, with the reason, when --type
// finds no registered plug-in.
bool ChoosePluginFile(const HostOptions& options, bool report, std::wstring* path, std::string* mimeType,
                      std::string* error);
