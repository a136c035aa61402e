// zezo-bridge.exe: the native-messaging host that gives the mail-check page API to browsers
// without plug-ins. The browser starts one per connection of the extension and speaks to it
// over standard input and output; each page gets a session of its own.
//
//   zezo-bridge.exe <caller...>     serve the browser (the browser passes the caller)
//   zezo-bridge.exe --register      write the host manifests beside the program and the
//                                   per-user registry keys of Chrome, Edge and Firefox
//   zezo-bridge.exe --unregister    remove them again
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "bridge/bridge_protocol.h"
#include "bridge/bridge_server.h"
#include "bridge/host_registration.h"
#include "bridge/json_value.h"
#include "bridge/mail_session.h"
#include "bridge/stdio_channel.h"
#include "base/guard.h"
#include "base/text_conversion.h"
#include "link/shared_section.h"

namespace {

enum ExitCode { kExitServed = 0, kExitRefused = 1, kExitRegistrationFailed = 2 };

std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(list[i]));
    LocalFree(list);
    return arguments;
}

// Serves until standard input ends; then every session's window is destroyed and every section
// still awaiting its acknowledgement is closed.
int Serve(StdioChannel& channel) {
    BridgeServer server([](PageLink link) { return std::make_unique<MailSession>(std::move(link)); },
                        [&channel](const std::string& json) { channel.Send(json); });
    for (;;) {
        const HANDLE ready = channel.readyEvent();
        MsgWaitForMultipleObjects(1, &ready, FALSE, INFINITE, QS_ALLINPUT);
        IncomingFrame frame;
        while (channel.Take(&frame)) {
            if (frame.status == FrameStatus::End) {
                server.CloseAll();
                CloseAllSentSections();
                return kExitServed;
            }
            // A message that cannot be served (out of memory) is dropped; serving goes on.
            Guarded("bridge message", [&] {
                if (frame.status == FrameStatus::Message) server.HandleMessage(frame.text);
                else server.HandleTooLarge(frame.declaredLength);
            });
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

int Run() {
    const std::vector<std::string> arguments = Arguments();
    if (arguments.size() == 1 && arguments[0] == "--register") return RegisterHost() ? 0 : kExitRegistrationFailed;
    if (arguments.size() == 1 && arguments[0] == "--unregister") return UnregisterHost() ? 0 : kExitRegistrationFailed;

    StdioChannel channel;
    std::string chromium, firefox;
    ReadInstalledManifests(&chromium, &firefox);
    if (!CallerAllowed(arguments, chromium, firefox)) {
        channel.Send(std::string("{\"") + kErrorField + "\":" + JsonString(kErrorOriginRefused) + "}");
        // The reader thread is blocked on the browser's input: leave without waiting for it.
        ExitProcess(kExitRefused);
    }
    return Serve(channel);
}

}  // namespace

// Nothing may escape into the system's handlers; the browser sees the host end.
int main() { return Guarded("bridge", int(kExitRefused), [] { return Run(); }); }
