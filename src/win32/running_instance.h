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

// Sends command to the main window (EncodeCommand's payload) and waits while the window is busy
// (a long change), up to a minute. True when the window took it; false when it refused it, did
// not answer within the minute (a hung instance does not hang the caller for longer), or is
// gone.
bool SendCommand(HWND mainWindow, TrayCommand command);

// What Wallvane.exe started with a switch ends with: sends command to the running instance
// (FindRunningInstance, SendCommand) and answers kExitSent when it took it, kExitNoInstance when
// none runs (also when it ended before it answered), kExitNotDelivered when it refused it or did
// not answer in time.
int SendToRunningInstance(TrayCommand command);

// The command of a WM_COPYDATA's record (DecodeCommand); none for any other message.
std::optional<TrayCommand> CommandOfCopyData(const COPYDATASTRUCT* data);

} // namespace wv
