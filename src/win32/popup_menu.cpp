#include "popup_menu.h"

#include <algorithm>

namespace wv {

namespace {

// Live menus, so that a WM_COMMAND reaching any form finds its item (one GUI thread).
std::vector<PopupMenu*>& LiveMenus() {
    static std::vector<PopupMenu*> menus;
    return menus;
}

// Command ids are unique in the process and kept clear of the small ids dialog controls
// use (IDOK, IDCANCEL, ...).
UINT NextCommandId() {
    static UINT next = 0x6000;
    return next++;
}

} // namespace

bool MenuItem::Enabled() const {
    UINT state = GetMenuState(menu_.Handle(), id_, MF_BYCOMMAND);
    return (state & (MF_DISABLED | MF_GRAYED)) == 0;
}

void MenuItem::SetEnabled(bool enabled) {
    EnableMenuItem(menu_.Handle(), id_, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool MenuItem::Checked() const {
    return (GetMenuState(menu_.Handle(), id_, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void MenuItem::SetChecked(bool checked) {
    CheckMenuItem(menu_.Handle(), id_, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) { LiveMenus().push_back(this); }

PopupMenu::~PopupMenu() {
    auto& menus = LiveMenus();
    menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

MenuItem& PopupMenu::Add(const std::string& caption) {
    bool separator = caption == "-";
    UINT id = NextCommandId();
    if (separator) {
        AppendMenuA(menu_.Get(), MF_SEPARATOR, id, nullptr);
    } else {
        AppendMenuA(menu_.Get(), MF_STRING, id, caption.c_str());
    }
    items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(*this, id, separator)));
    return *items_.back();
}

void PopupMenu::SetDefault(const MenuItem& item) {
    SetMenuDefaultItem(menu_.Get(), item.Id(), FALSE);
}

void PopupMenu::Popup(HWND owner, POINT point) {
    TrackPopupMenu(menu_.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0,
                   owner, nullptr);
}

bool PopupMenu::DispatchCommand(UINT id) {
    for (PopupMenu* menu : LiveMenus()) {
        for (const auto& item : menu->items_) {
            if (item->Id() == id && !item->IsSeparator()) {
                // A copy: the handler may change the item's handler.
                std::function<void()> onClick = item->OnClick;
                if (onClick) {
                    onClick();
                }
                return true;
            }
        }
    }
    return false;
}

} // namespace wv
