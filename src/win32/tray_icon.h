#pragma once
// The icon in the taskbar's notification area: it adds itself, changes its tip, removes
// itself, and adds itself again when the shell lost it.
#include "platform.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <functional>
#include <string>

namespace wv {

class TrayIcon {
public:
    // Shell_NotifyIconA, or a stand-in in tests. Returns whether the shell accepted it.
    using Notify = std::function<bool(DWORD message, NOTIFYICONDATAA& data)>;
    static bool ShellNotify(DWORD message, NOTIFYICONDATAA& data);

    // text: the code page's rules that the tips are cut by (the controller's, which shortens
    // them first); it must outlive the icon.
    TrayIcon(Notify notify, TextRules& text);

    // Fills the record (the version-2 size, NOTIFYICONDATAA_V2_SIZE; NIF_MESSAGE | NIF_ICON |
    // NIF_TIP); does not add the icon.
    void Setup(HWND window, UINT id, UINT callbackMessage, HICON icon, const std::string& tip);

    // NIM_ADD. Returns and remembers whether the shell took the icon.
    bool Add();
    // Copies tip (cut to the record's buffer on a character boundary) into the record, then
    // NIM_MODIFY. While the shell has not confirmed the icon, a refused NIM_MODIFY is followed by
    // NIM_ADD, so that an icon refused at start (no notification area yet) appears as soon as the
    // shell can take it, and one whose add was reported as failed although it was made gets its
    // tips.
    void SetTip(const std::string& tip);
    // NIM_DELETE; the icon counts as absent afterwards.
    void Remove();
    // The taskbar was created again (its "TaskbarCreated" message): its icons are gone, so
    // add this one again (unless it was removed on purpose).
    void Restore();

    bool Added() const { return added_; }
    const NOTIFYICONDATAA& Data() const { return data_; }

    // The registered message the shell broadcasts when the taskbar is (re)created.
    static UINT TaskbarCreatedMessage();

private:
    // NIM_MODIFY, and NIM_ADD when that is refused; remembers whether either was taken.
    void AddOrModify();

    Notify notify_;
    TextRules& text_;
    NOTIFYICONDATAA data_ = {};
    bool added_ = false;
    bool removed_ = false;
};

} // namespace wv
