#pragma once
// How a started Wallvane.exe with a switch reaches the Wallvane already running: it finds the
// running one's main window and hands it the switch's command in a WM_COPYDATA.
#include "tray_commands.h"

#include <windows.h>

#include <optional>

namespace wv {

// The main window of the Wallvane running in this process's session (a window of the main
// window's class and caption whose process has our session id); null when there is none. A
// Wallvane of another user signed in on the same machine is not one.
HWND FindRunningInstance();

// Sends command to the main window (EncodeCommand's payload). True when the window took it;
// false when it refused it, or did not answer within a few seconds (a hung instance does not
// hang the caller).
bool SendCommand(HWND mainWindow, TrayCommand command);

// The command of a WM_COPYDATA's record (DecodeCommand); none for any other message.
std::optional<TrayCommand> CommandOfCopyData(const COPYDATASTRUCT* data);

} // namespace wv
