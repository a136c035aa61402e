#include "control.h"

std::wstring PackArguments(const std::vector<std::wstring>& arguments) {
    std::wstring packed;
    for (const std::wstring& argument : arguments) {
        packed += argument;
        // Every argument ends with a NUL, so {"--send", "x"} packs as "--send\0x\0" and an empty
        // argument survives as a lone NUL.
        packed += L'\0';
    }
    return packed;
}

std::vector<std::wstring> UnpackArguments(const wchar_t* units, size_t count) {
    std::vector<std::wstring> arguments;
    std::wstring current;
    for (size_t i = 0; i < count; ++i) {
        if (units[i] == L'\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current += units[i];
        }
    }
    // Text after the last NUL still counts as an argument, so input without a final NUL loses
    // nothing.
    if (!current.empty()) arguments.push_back(current);
    return arguments;
}

int SendControl(HWND standIn, const std::vector<std::wstring>& arguments) {
    std::wstring packed = PackArguments(arguments);
    COPYDATASTRUCT copy = {};
    copy.dwData = kControlTag;
    // cbData is in bytes, not UTF-16 units.
    copy.cbData = static_cast<DWORD>(packed.size() * sizeof(wchar_t));
    copy.lpData = const_cast<wchar_t*>(packed.data());
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(standIn, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 10000,
                             &result))
        return kExitNotRunning;
    switch (result) {
    case kControlDone: return kExitOk;
    case kControlNoSender: return kExitNoSender;
    case kControlBadCommand: return kExitBadCommand;
    // kControlSendFailed and any unrecognised reply both map to the send-failed status.
    default: return kExitSendFailed;
    }
}
