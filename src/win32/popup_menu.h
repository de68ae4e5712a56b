#pragma once
// A pop-up menu whose items run handlers. The menu itself holds the items' check marks and
// enabled states.
#include "handles.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wv {

class PopupMenu;

class MenuItem {
public:
    UINT Id() const { return id_; }
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Checked() const;
    void SetChecked(bool checked);
    bool IsSeparator() const { return separator_; }

    // Runs when the item is chosen; may throw (the window procedure's boundary catches).
    std::function<void()> OnClick;

private:
    friend class PopupMenu;
    MenuItem(PopupMenu& menu, UINT id, bool separator)
        : menu_(menu), id_(id), separator_(separator) {}
    PopupMenu& menu_;
    UINT id_;
    bool separator_;
};

class PopupMenu {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Appends an item; "-" makes a separator. The item lives as long as the menu.
    MenuItem& Add(const std::string& caption);
    // The item drawn in bold, chosen by a double click.
    void SetDefault(const MenuItem& item);

    HMENU Handle() const { return menu_.Get(); }

    // Shows the menu with its top-left corner at point (screen coordinates), tracked with
    // the right button as well, and returns when it has closed. The chosen item's command
    // is posted to owner as WM_COMMAND; the form base hands it to DispatchCommand.
    void Popup(HWND owner, POINT point);

    // Runs the handler of the item with this command id in any live menu. False when no
    // menu has such an item. Handler exceptions reach the caller.
    static bool DispatchCommand(UINT id);

private:
    MenuHandle menu_;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

} // namespace wv
