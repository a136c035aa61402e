// An empty library that tests copy into a folder and load, then hand to SetPluginModule: the
// plug-in's own file is then in that folder, and the notification library is looked for
// beside it, exactly as beside the real plug-in.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
