#include "popup_menu.h"

namespace wv {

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

void MenuItem::SetSubmenu(const std::vector<std::pair<UINT, std::string>>& items) {
    HMENU submenu = nullptr;
    if (!items.empty()) {
        submenu = CreatePopupMenu();
        for (const auto& [id, caption] : items) {
            AppendMenuA(submenu, MF_STRING, id, caption.c_str());
        }
    }
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = submenu;
    SetMenuItemInfoA(menu_.Handle(), id_, FALSE, &info);
    if (submenu_ != nullptr) {
        DestroyMenu(submenu_);
    }
    submenu_ = submenu;
}

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

PopupMenu::~PopupMenu() = default;

MenuItem& PopupMenu::Add(const std::string& caption, UINT id) {
    if (caption == "-") {
        AppendMenuA(menu_.Get(), MF_SEPARATOR, id, nullptr);
    } else {
        AppendMenuA(menu_.Get(), MF_STRING, id, caption.c_str());
    }
    items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(*this, id)));
    return *items_.back();
}

MenuItem* PopupMenu::Find(UINT id) {
    for (const std::unique_ptr<MenuItem>& item : items_) {
        if (item->Id() == id && id != 0)
            return item.get();
    }
    return nullptr;
}

void PopupMenu::SetDefault(const MenuItem& item) {
    SetMenuDefaultItem(menu_.Get(), item.Id(), FALSE);
}

UINT PopupMenu::Popup(HWND owner, POINT point) {
    // TPM_RETURNCMD: the choice comes back here instead of as a posted WM_COMMAND, so the owner
    // acts on it in order, and no other form has to know about menus.
    return static_cast<UINT>(TrackPopupMenu(
        menu_.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
        point.x, point.y, 0, owner, nullptr));
}

} // namespace wv
