// Who the bridge is to the browsers, in one place: its native-messaging name, the extension
// allowed to start it (Chromium-family browsers know the extension by the id its public key
// gives it, Firefox by the id in its manifest), and where its host manifests are.
// cmake/bridge_manifests.cmake reads these definitions for the installer package: keep each
// on one line.
#pragma once

constexpr char kHostName[] = "com.ulo.zezo_daduz";
constexpr char kHostDescription[] = "Zezo Daduz mail-check bridge to the message center";
constexpr char kChromiumExtensionOrigin[] = "chrome-extension://pepdmkemibjjdfkomhklpbopdoccikml/";
constexpr char kFirefoxExtensionId[] = "zezo-daduz@ulo.example";

// The program, and its host manifests beside it.
constexpr char kProgramFile[] = "zezo-bridge.exe";
constexpr wchar_t kChromiumManifestFile[] = L"com.ulo.zezo_daduz.json";
constexpr wchar_t kFirefoxManifestFile[] = L"com.ulo.zezo_daduz.firefox.json";

// Per-user keys whose default value names a manifest.
constexpr wchar_t kChromeHostsKey[] = L"Software\\Google\\Chrome\\NativeMessagingHosts\\com.ulo.zezo_daduz";
constexpr wchar_t kEdgeHostsKey[] = L"Software\\Microsoft\\Edge\\NativeMessagingHosts\\com.ulo.zezo_daduz";
constexpr wchar_t kFirefoxHostsKey[] = L"Software\\Mozilla\\NativeMessagingHosts\\com.ulo.zezo_daduz";

// Manifests longer than this are not read.
constexpr unsigned kMaxManifestBytes = 64 * 1024;
