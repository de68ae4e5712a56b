#pragma once
// A pop-up menu that returns the command chosen. The menu itself holds the items' check marks and
// enabled states. It is the system's menu, or drawn dark by its owner (SetDark), whose window
// passes WM_MEASUREITEM and WM_DRAWITEM on to MeasureItem and DrawItem.
#include "handles.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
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
    // Gives the item a submenu of the given items (id and caption each), in place of the one it
    // had; with none, the item is a plain item again, chosen by its own id.
    void SetSubmenu(const std::vector<std::pair<UINT, std::string>>& items);
    bool HasSubmenu() const { return submenu_ != nullptr; }
    // Checks or unchecks the submenu's item at position; nothing without a submenu.
    void SetSubmenuChecked(UINT position, bool checked);

private:
    friend class PopupMenu;
    MenuItem(PopupMenu& menu, UINT id, std::string caption)
        : menu_(menu), id_(id), caption_(std::move(caption)) {}
    PopupMenu& menu_;
    UINT id_;
    // What the owner-drawn items draw; neither moves while the item lives.
    std::string caption_;
    std::vector<std::string> submenuCaptions_;
    // Destroyed with the menu while attached; by SetSubmenu when replaced.
    HMENU submenu_ = nullptr;
};

class PopupMenu {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // Appends an item whose choice returns id; "-" makes a separator (whose id is never
    // returned). The item lives as long as the menu.
    MenuItem& Add(const std::string& caption, UINT id = 0);
    // The item added with id (not a separator's); nullptr when none was.
    MenuItem* Find(UINT id);
    // The item drawn in bold, chosen by a double click.
    void SetDefault(const MenuItem& item);

    HMENU Handle() const { return menu_.Get(); }

    // Makes every item, in the submenus too, owner-drawn in the dark colours (dark) or the
    // system's own again, its captions as they were added.
    void SetDark(bool dark);
    bool Dark() const { return dark_; }
    // WM_MEASUREITEM and WM_DRAWITEM of the owner: true when the item was one of a dark menu's,
    // measured or drawn.
    bool MeasureItem(MEASUREITEMSTRUCT& item) const;
    bool DrawItem(const DRAWITEMSTRUCT& item) const;
    // WM_MENUCHAR of the owner (character, flags and menu from wParam and lParam): the system
    // does not know an owner-drawn item's underlined letter, so a dark menu answers with the item
    // whose caption underlines the letter typed, chosen at once when it is the only one, else
    // selected; false when the menu is light or no item has the letter.
    bool MenuChar(WPARAM wParam, LPARAM lParam, LRESULT& result) const;

    // Shows the menu with its top-left corner at point (screen coordinates), tracked with
    // the right button as well, and returns when it has closed: the id of the item chosen, or
    // 0 when none was.
    UINT Popup(HWND owner, POINT point);

private:
    friend class MenuItem;
    // Gives menu's items, captions[i] the one at position i, the current way of drawing.
    void ApplyLook(HMENU menu, const std::vector<const std::string*>& captions) const;

    MenuHandle menu_;
    std::vector<std::unique_ptr<MenuItem>> items_;
    bool dark_ = false;
    UniqueHandle<HBRUSH, CloseGdiObject> darkBackground_;
};

} // namespace wv
