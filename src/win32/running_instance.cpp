#include "running_instance.h"

#include "command_line.h"
#include "main_window_class.h"

#include <cstdint>
#include <vector>

namespace wv {

namespace {

// The running instance answers once its thread is free again: a change runs on it, and one of
// a large picture on a slow share or an old netbook can take many seconds. A minute lets such a
// change finish; an instance that has not answered by then is hung.
constexpr UINT kSendTimeoutMs = 60000;

bool InOurSession(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    DWORD windowSession = 0;
    DWORD ourSession = 0;
    return processId != 0 && ProcessIdToSessionId(processId, &windowSession) &&
           ProcessIdToSessionId(GetCurrentProcessId(), &ourSession) && windowSession == ourSession;
}

} // namespace

HWND FindRunningInstance() {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, kMainWindowClass, kMainWindowCaption)) !=
           nullptr) {
        if (InOurSession(window)) {
            return window;
        }
    }
    return nullptr;
}

bool SendCommand(HWND mainWindow, TrayCommand command) {
    std::vector<uint8_t> payload = EncodeCommand(command);
    COPYDATASTRUCT data = {};
    data.dwData = kCommandTag;
    data.cbData = static_cast<DWORD>(payload.size());
    data.lpData = payload.data();
    // The options dialog that /options opens may then come to the front: this process has
    // the foreground (it was just started by the user), the running one has not.
    DWORD processId = 0;
    GetWindowThreadProcessId(mainWindow, &processId);
    AllowSetForegroundWindow(processId);
    // Without SMTO_ABORTIFHUNG: the system calls a window hung when it has looked at no
    // message for 5 s, which a window busy with a long change is, too.
    DWORD_PTR result = FALSE;
    return SendMessageTimeoutA(mainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_BLOCK, kSendTimeoutMs, &result) != 0 &&
           result == TRUE;
}

int SendToRunningInstance(TrayCommand command) {
    HWND running = FindRunningInstance();
    if (running == nullptr) {
        return kExitNoInstance;
    }
    if (SendCommand(running, command)) {
        return kExitSent;
    }
    // A window gone meanwhile was an instance that ended before it could answer.
    return IsWindow(running) ? kExitNotDelivered : kExitNoInstance;
}

std::optional<TrayCommand> CommandOfCopyData(const COPYDATASTRUCT* data) {
    if (data == nullptr) {
        return std::nullopt;
    }
    return DecodeCommand(static_cast<uint32_t>(data->dwData),
                         static_cast<const uint8_t*>(data->lpData), data->cbData);
}

} // namespace wv
