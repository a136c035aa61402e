/*
 * Test helpers that each set up one piece of the plug-in's surroundings, the scoped ones undoing
 * it in their destructors: a temporary install folder whose anchor module becomes the plug-in
 * module, a log sink on a temporary file, a hand-driven tick source, a saved and restored registry
 * value, readers of the recording library's exports, and a hidden window for an instance.
 */
#include "controller/tests/controller_fixture.h"

#include <shlwapi.h>

#include "controller/actions_constants.h"
#include "controller/tick_clock.h"
#include "base/log.h"
#include "base/module.h"

// The folder of the running test executable; the library files the tests copy are looked up there.
std::wstring BinFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    PathRemoveFileSpecW(buffer);
    return buffer;
}

InstallFolder::InstallFolder(const std::wstring& library) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Process id plus a per-process counter gives each InstallFolder its own directory, so folders
    // made in one test run do not collide.
    static int serial = 0;
    path_ = std::wstring(temp) + L"zezo-controller-" + std::to_wstring(GetCurrentProcessId()) +
            L"-" + std::to_wstring(++serial);
    CreateDirectoryW(path_.c_str(), nullptr);
    // The anchor is copied under the plug-in's file name so that NotifyLibraryPath, which works
    // from the plug-in module's path, finds the library beside it.
    std::wstring anchor = path_ + L"\\zezo_daduz.dll";
    CopyFileW((BinFolder() + L"\\plugin_file_anchor.dll").c_str(), anchor.c_str(), FALSE);
    if (!library.empty()) CopyFileW(library.c_str(), LibraryPath().c_str(), FALSE);
    anchor_ = LoadLibraryW(anchor.c_str());
    EXPECT_NE(anchor_, nullptr);
    SetPluginModule(anchor_);
}

InstallFolder::~InstallFolder() {
    // The module is cleared and freed before the files are deleted, since the file of a loaded DLL
    // cannot be deleted.
    SetPluginModule(nullptr);
    if (anchor_) FreeLibrary(anchor_);
    DeleteFileW(LibraryPath().c_str());
    DeleteFileW((path_ + L"\\zezo_daduz.dll").c_str());
    RemoveDirectoryW(path_.c_str());
}

LogCapture::LogCapture() : file_(std::tmpfile()) { AttachLogSink(file_); }

LogCapture::~LogCapture() { AttachLogSink(nullptr); }

std::vector<std::string> LogCapture::Lines() {
    std::vector<std::string> lines;
    // Reads from the start each time, so every line written since the capture began is returned.
    std::fseek(file_, 0, SEEK_SET);
    char line[1024];
    while (std::fgets(line, sizeof line, file_)) lines.emplace_back(line);
    // A positioning call is needed between reading and the next write on a stream; the end also
    // keeps later lines after these.
    std::fseek(file_, 0, SEEK_END);
    return lines;
}

int LogCapture::Count(const std::string& category, const std::string& text) {
    // Matches by line ending: for "error" and "untrusted dll file" the tail is "] [error]
    // untrusted dll file\n", so any prefix before it is ignored.
    std::string tail = "] [" + category + "] " + text + "\n";
    int count = 0;
    for (const std::string& line : Lines())
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            ++count;
    return count;
}

namespace {
uint32_t g_manualNow = 0;
uint32_t ManualNow() { return g_manualNow; }
}  // namespace

ManualClock::ManualClock(uint32_t start) {
    g_manualNow = start;
    SetTickSource(&ManualNow);
}
ManualClock::~ManualClock() { SetTickSource(nullptr); }
void ManualClock::Set(uint32_t now) { g_manualNow = now; }
void ManualClock::Advance(uint32_t ms) { g_manualNow += ms; }

void ScopedBrowserPath::Save() {
    DWORD size = 0;
    // The first call only asks the size; the second reads the bytes, and the final resize keeps
    // the size that read reported.
    hadValue_ = RegGetValueW(HKEY_LOCAL_MACHINE, kBrowserAppPathKey, kBrowserAppPathValue,
                             RRF_RT_ANY | RRF_NOEXPAND, &oldType_, nullptr, &size) == ERROR_SUCCESS;
    if (hadValue_) {
        oldBytes_.resize(size);
        RegGetValueW(HKEY_LOCAL_MACHINE, kBrowserAppPathKey, kBrowserAppPathValue,
                     RRF_RT_ANY | RRF_NOEXPAND, &oldType_, oldBytes_.data(), &size);
        oldBytes_.resize(size);
    }
}

ScopedBrowserPath::ScopedBrowserPath(const std::optional<std::wstring>& path) {
    Save();
    if (path) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(path->c_str());
        std::vector<uint8_t> value(bytes, bytes + (path->size() + 1) * sizeof(wchar_t));
        EXPECT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kBrowserAppPathKey, kBrowserAppPathValue,
                                  REG_SZ, value.data(), static_cast<DWORD>(value.size())),
                  ERROR_SUCCESS);
    } else {
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kBrowserAppPathKey, kBrowserAppPathValue);
    }
}

ScopedBrowserPath::ScopedBrowserPath(DWORD type, const std::vector<uint8_t>& bytes) {
    Save();
    EXPECT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kBrowserAppPathKey, kBrowserAppPathValue, type,
                              bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

ScopedBrowserPath::~ScopedBrowserPath() {
    // Puts back the saved type and bytes, or removes the value when there was none before.
    if (hadValue_)
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kBrowserAppPathKey, kBrowserAppPathValue, oldType_,
                        oldBytes_.data(), static_cast<DWORD>(oldBytes_.size()));
    else
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kBrowserAppPathKey, kBrowserAppPathValue);
}

namespace {
template <typename F>
F Entry(HMODULE library, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
}  // namespace

RecorderReport::RecorderReport(HMODULE library) : library_(library) {}

void RecorderReport::Reset(int presence) {
    auto reset = Entry<void(__stdcall*)(int)>(library_, "RecorderReset");
    ASSERT_NE(reset, nullptr);
    reset(presence);
}

std::vector<RecordedLaunch> RecorderReport::Launches() const {
    auto count = Entry<int(__stdcall*)()>(library_, "RecorderLaunchCount");
    auto argument = Entry<const wchar_t*(__stdcall*)(int, int)>(library_, "RecorderLaunchArgument");
    auto mode = Entry<int32_t(__stdcall*)(int)>(library_, "RecorderLaunchMode");
    std::vector<RecordedLaunch> launches;
    if (!count || !argument || !mode) return launches;
    for (int i = 0; i < count(); ++i) {
        RecordedLaunch launch;
        // Five text arguments per launch, as LoadUloNotifyExeEx2 takes; the mode is read
        // separately.
        for (int a = 0; a < 5; ++a) launch.arguments[a] = argument(i, a);
        launch.mode = mode(i);
        launches.push_back(launch);
    }
    return launches;
}

int RecorderReport::WindowQueries() const {
    auto queries = Entry<int(__stdcall*)()>(library_, "RecorderWindowQueries");
    return queries ? queries() : -1;
}

void GiveHiddenWindow(ZezoDaduzPlugin& plugin) {
    NPWindow window = {};
    // The desktop window is passed as the NPAPI window; the check afterward requires SetWindow to
    // have created the hidden window.
    window.window = GetDesktopWindow();
    plugin.SetWindow(&window);
    ASSERT_NE(plugin.hiddenWindow, nullptr);
}
