#include "running_instance.h"

#include "command_line.h"
#include "main_window_class.h"

#include <cstdint>
#include <vector>

namespace wv {

namespace {

// Long enough for a busy instance to take a message, short enough for a person waiting.
constexpr UINT kSendTimeoutMs = 5000;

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
    DWORD_PTR result = FALSE;
    return SendMessageTimeoutA(mainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, kSendTimeoutMs, &result) != 0 &&
           result == TRUE;
}

std::optional<TrayCommand> CommandOfCopyData(const COPYDATASTRUCT* data) {
    if (data == nullptr) {
        return std::nullopt;
    }
    return DecodeCommand(static_cast<uint32_t>(data->dwData),
                         static_cast<const uint8_t*>(data->lpData), data->cbData);
}

} // namespace wv
