// Loading and binding the notification library, once per instance.
#include <windows.h>
#include <shlwapi.h>

#include "controller/actions_constants.h"
#include "controller/library_path.h"
#include "controller/notify_library_api.h"
#include "controller/trusted_library.h"
#include "base/log.h"
#include "controller/mail_center_session.h"

bool MailCenterSession::LoadNotifyLibrary() {
    // A library that lacked an entry stays loaded but unusable: it is not loaded again.
    if (notifyLibrary) return loadNotifyExe && getNotifyExeWnd;

    // A missing path, one that cannot be built, or a directory is logged as a missing library and
    // answers false; notifyLibrary stays null, so the next call tries again.
    std::wstring path;
    if (!NotifyLibraryPath(&path) || !PathFileExistsW(path.c_str()) ||
        PathIsDirectoryW(path.c_str())) {
        WriteLog(kErrorCategory, kMissingLibraryText);
        return false;
    }

    // Each refusal gets its own log text and returns false; only Loaded goes on to bind the
    // entries.
    switch (LoadTrustedLibrary(path, &notifyLibrary)) {
    case TrustedLoadResult::Loaded:
        break;
    case TrustedLoadResult::CannotOpen:
        WriteLog(kErrorCategory, kUnopenableLibraryText);
        return false;
    case TrustedLoadResult::Untrusted:
        WriteLog(kErrorCategory, kUntrustedLibraryText);
        return false;
    case TrustedLoadResult::LoadFailed:
        WriteLog(kErrorCategory, kLoadFailedText);
        return false;
    }

    // A missing first entry leaves getNotifyExeWnd null while notifyLibrary is set, so the check
    // at the top keeps answering false without loading again.
    loadNotifyExe = reinterpret_cast<LoadNotifyExeFunc>(
        reinterpret_cast<void*>(GetProcAddress(notifyLibrary, kLoadNotifyExeExport)));
    if (!loadNotifyExe) return false;
    getNotifyExeWnd = reinterpret_cast<GetNotifyExeWndFunc>(
        reinterpret_cast<void*>(GetProcAddress(notifyLibrary, kGetNotifyExeWndExport)));
    return getNotifyExeWnd != nullptr;
}
