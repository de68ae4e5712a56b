#include "tray_icon.h"

#include "text_cut.h"

#include <cstring>

namespace wv {
namespace {

// Copies tip into the record's buffer, zero-terminated, cut on a character boundary.
void CopyTip(NOTIFYICONDATAA& data, const std::string& tip, TextRules& rules) {
    const std::string kept = HeadWithin(tip, sizeof data.szTip - 1, rules);
    std::memset(data.szTip, 0, sizeof data.szTip);
    std::memcpy(data.szTip, kept.data(), kept.size());
}

} // namespace

#if defined(__i386__)
// The record the shell is given is the version-2 record (Windows 2000 and later, balloon
// fields included), whatever version the headers describe.
static_assert(NOTIFYICONDATAA_V2_SIZE == 488, "the 32-bit tray-icon record is 488 bytes");
#endif

bool TrayIcon::ShellNotify(DWORD message, NOTIFYICONDATAA& data) {
    return Shell_NotifyIconA(message, &data) != FALSE;
}

TrayIcon::TrayIcon(Notify notify, TextRules& text) : notify_(std::move(notify)), text_(text) {}

void TrayIcon::Setup(HWND window, UINT id, UINT callbackMessage, HICON icon,
                     const std::string& tip) {
    data_ = {};
    data_.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data_.hWnd = window;
    data_.uID = id;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = callbackMessage;
    data_.hIcon = icon;
    CopyTip(data_, tip, text_);
}

bool TrayIcon::Add() {
    removed_ = false;
    added_ = notify_(NIM_ADD, data_);
    return added_;
}

void TrayIcon::SetTip(const std::string& tip) {
    CopyTip(data_, tip, text_);
    if (added_) {
        notify_(NIM_MODIFY, data_);
    } else if (!removed_ && data_.hWnd != nullptr) {
        AddOrModify();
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

void TrayIcon::AddOrModify() {
    // An add the shell refused may still have created the icon (it reports a time-out
    // while Explorer is busy); a second add would then be refused for ever, so the icon
    // is first assumed to be there.
    added_ = notify_(NIM_MODIFY, data_) || notify_(NIM_ADD, data_);
}

UINT TrayIcon::TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

} // namespace wv
