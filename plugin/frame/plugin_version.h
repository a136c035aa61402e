// The plug-in's version: the version resource and the installer package both take it from
// here. Only preprocessor lines, so that the resource compiler and CMake can read it too.
// Windows Installer compares only the first three parts when it decides whether a package is
// newer, so a release that must replace an installed one raises MAJOR, MINOR or PATCH.
#pragma once

#ifndef ZEZO_VERSION_MAJOR
#define ZEZO_VERSION_MAJOR 1
#endif
#ifndef ZEZO_VERSION_MINOR
#define ZEZO_VERSION_MINOR 0
#endif
#ifndef ZEZO_VERSION_PATCH
#define ZEZO_VERSION_PATCH 1
#endif
#ifndef ZEZO_VERSION_BUILD
#define ZEZO_VERSION_BUILD 1029
#endif
