#include "tray_icon.h"

#include <cstring>

namespace wv {

bool TrayIcon::ShellNotify(DWORD message, NOTIFYICONDATAA& data) {
    return Shell_NotifyIconA(message, &data) != FALSE;
}

TrayIcon::TrayIcon(Notify notify) : notify_(std::move(notify)) {}

void TrayIcon::Setup(HWND window, UINT id, UINT callbackMessage, HICON icon,
                     const std::string& tip) {
    data_ = {};
    data_.cbSize = sizeof data_;
    data_.hWnd = window;
    data_.uID = id;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = callbackMessage;
    data_.hIcon = icon;
    std::strncpy(data_.szTip, tip.c_str(), sizeof data_.szTip - 1);
}

bool TrayIcon::Add() {
    removed_ = false;
    added_ = notify_(NIM_ADD, data_);
    return added_;
}

void TrayIcon::SetTip(const std::string& tip) {
    std::memset(data_.szTip, 0, sizeof data_.szTip);
    std::strncpy(data_.szTip, tip.c_str(), sizeof data_.szTip - 1);
    if (added_) {
        notify_(NIM_MODIFY, data_);
    } else if (!removed_ && data_.hWnd != nullptr) {
        added_ = notify_(NIM_ADD, data_);
    }
}

void TrayIcon::Remove() {
    notify_(NIM_DELETE, data_);
    added_ = false;
    removed_ = true;
}

void TrayIcon::Restore() {
    if (removed_ || data_.hWnd == nullptr) {
        return;
    }
    // A shell that kept the icon refuses a second add; then it is there all the same.
    added_ = notify_(NIM_ADD, data_) || notify_(NIM_MODIFY, data_);
}

UINT TrayIcon::TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

} // namespace wv
