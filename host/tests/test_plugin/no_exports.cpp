// A DLL that carries a plug-in's version resource but none of the NPAPI exports.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
