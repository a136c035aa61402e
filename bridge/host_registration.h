// The host manifests and the per-user registry keys that let the browsers find the bridge,
// and the check of the caller against the manifests' lists.
#pragma once

#include <string>
#include <vector>

// The manifests' texts. They name the program without a folder: the browsers on Windows read
// the path relative to the manifest, which lies beside the program.
std::string ChromiumManifestText();
std::string FirefoxManifestText();

// Whether the browser's arguments name an allowed caller. Chromium-family browsers pass the
// extension's origin ("chrome-extension://id/") first; Firefox passes the manifest's path and
// then the extension's id. manifests: the texts of the two manifests (either may be empty).
bool CallerAllowed(const std::vector<std::string>& arguments, const std::string& chromiumManifest,
                   const std::string& firefoxManifest);

// Writes both manifests beside the running program and sets the three keys; false when any
// step failed.
bool RegisterHost();
// Removes the keys and the manifests; false when something present could not be removed.
bool UnregisterHost();

// The two manifests beside the running program, read whole (empty when missing or too large).
void ReadInstalledManifests(std::string* chromium, std::string* firefox);
