// Test helpers for the controller: folders that stand in for the plug-in's install folder,
// the log's lines, the throttle's clock, the browser's registry value, and the recording
// notification library's report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "frame/zezo_daduz_plugin.h"

// build/bin, where the test program, the libraries and their variants are.
std::wstring BinFolder();

// A fresh temporary folder holding a copy of the plug-in file stand-in, loaded and set as the
// plug-in's module, and, when given, a copy of `library` (a path under build/bin) named
// RizedoRuvo.dll. Everything goes when it is destroyed; destroy the instances that loaded the
// library first.
class InstallFolder {
public:
    explicit InstallFolder(const std::wstring& library = std::wstring());
    ~InstallFolder();
    InstallFolder(const InstallFolder&) = delete;
    InstallFolder& operator=(const InstallFolder&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring LibraryPath() const { return path_ + L"\\RizedoRuvo.dll"; }

private:
    std::wstring path_;
    HMODULE anchor_ = nullptr;
};

// Collects the log's lines while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> Lines();
    // How many lines have this category and text ("[category] text").
    int Count(const std::string& category, const std::string& text);

private:
    std::FILE* file_ = nullptr;
};

// The throttle's clock, set by the test.
class ManualClock {
public:
    explicit ManualClock(uint32_t start);
    ~ManualClock();
    void Set(uint32_t now);
    void Advance(uint32_t ms);
};

// Sets (or, with nullopt, removes) the browser's "Path" registry value for the test's
// duration and puts the previous state back afterwards.
class ScopedBrowserPath {
public:
    explicit ScopedBrowserPath(const std::optional<std::wstring>& path);
    // Raw bytes, for values that are not well-formed text.
    ScopedBrowserPath(DWORD type, const std::vector<uint8_t>& bytes);
    ~ScopedBrowserPath();

private:
    void Save();
    bool hadValue_ = false;
    DWORD oldType_ = 0;
    std::vector<uint8_t> oldBytes_;
};

// What the recording notification library (notify_recorder.dll) saw, read through its
// extra exports from the library an instance loaded.
struct RecordedLaunch {
    std::wstring arguments[5];
    int32_t mode = -1;
};
class RecorderReport {
public:
    explicit RecorderReport(HMODULE library);
    void Reset(int presence);  // -1: look for the window by title; 0 absent; 1 present
    std::vector<RecordedLaunch> Launches() const;
    int WindowQueries() const;

private:
    HMODULE library_;
};

// An instance with a hidden window, as after the browser's first NPP_SetWindow.
void GiveHiddenWindow(ZezoDaduzPlugin& plugin);
