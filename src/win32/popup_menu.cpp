/*
 * Keeps a system menu together with its items' captions, and switches the items between the
 * system's drawing and owner drawing. ApplyLook stores the address of a caption in each dark
 * item's data; MeasureItem, DrawItem and MenuChar, called for the owner's messages, read the
 * caption back from that address. A caption must therefore stay in place while an item points to
 * it, and ApplyLook must be given the captions in menu order.
 */
#include "popup_menu.h"

#include "dark_menu.h"

#include <cctype>

namespace wv {

namespace {

// Dark separators carry this string's address as their item data, so it has to outlive the menus.
const std::string kSeparator = "-";

} // namespace

bool MenuItem::Enabled() const {
    // For an item with a submenu the high byte of the state is the submenu's item count; the flags
    // tested here lie in the low byte.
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

void MenuItem::SetSubmenuChecked(UINT position, bool checked) {
    if (submenu_ != nullptr)
        CheckMenuItem(submenu_, position, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MenuItem::SetSubmenu(const std::vector<std::pair<UINT, std::string>>& items) {
    HMENU submenu = nullptr;
    std::vector<std::string> captions;
    if (!items.empty()) {
        submenu = CreatePopupMenu();
        std::vector<const std::string*> looks;
        for (const auto& [id, caption] : items) {
            AppendMenuA(submenu, MF_STRING, id, caption.c_str());
            captions.push_back(caption);
        }
        // Addresses are taken only once captions is full: a push_back that grows the vector would
        // move the strings and leave earlier pointers dangling.
        for (const std::string& caption : captions)
            looks.push_back(&caption);
        if (menu_.Dark())
            menu_.ApplyLook(submenu, looks);
    }
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = submenu;
    SetMenuItemInfoA(menu_.Handle(), id_, FALSE, &info);
    // The item already refers to the new submenu, or to none, so the old one can go. It goes
    // before the captions its items may point to are replaced below.
    if (submenu_ != nullptr) {
        DestroyMenu(submenu_);
    }
    submenu_ = submenu;
    // Moving the vector hands over its buffer, so the strings keep the addresses ApplyLook stored.
    submenuCaptions_ = std::move(captions);
}

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

PopupMenu::~PopupMenu() = default;

MenuItem& PopupMenu::Add(const std::string& caption, UINT id) {
    if (caption == "-") {
        AppendMenuA(menu_.Get(), MF_SEPARATOR, id, nullptr);
    } else {
        AppendMenuA(menu_.Get(), MF_STRING, id, caption.c_str());
    }
    // Each item has its own allocation, so its caption_ and the reference returned stay valid when
    // items_ grows. The constructor is private, which rules out make_unique.
    items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(*this, id, caption)));
    if (dark_) {
        // ApplyLook pairs captions with positions from 0, so the whole list is passed, not just
        // the new item.
        std::vector<const std::string*> looks;
        for (const std::unique_ptr<MenuItem>& item : items_)
            looks.push_back(&item->caption_);
        ApplyLook(menu_.Get(), looks);
    }
    return *items_.back();
}

void PopupMenu::SetDark(bool dark) {
    // A menu that stays light is never touched: it is the system's menu as it was made.
    if (dark == dark_)
        return;
    if (dark && !darkBackground_)
        darkBackground_.Reset(CreateSolidBrush(DarkColors().background));
    // Set before the ApplyLook calls, which read dark_ to choose the drawing.
    dark_ = dark;
    std::vector<const std::string*> looks;
    for (const std::unique_ptr<MenuItem>& item : items_) {
        looks.push_back(&item->caption_);
        if (item->submenu_ != nullptr) {
            std::vector<const std::string*> submenuLooks;
            for (const std::string& caption : item->submenuCaptions_)
                submenuLooks.push_back(&caption);
            ApplyLook(item->submenu_, submenuLooks);
        }
    }
    ApplyLook(menu_.Get(), looks);
}

void PopupMenu::ApplyLook(HMENU menu, const std::vector<const std::string*>& captions) const {
    for (size_t position = 0; position < captions.size(); ++position) {
        const std::string& caption = *captions[position];
        const bool separator = caption == kSeparator;
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        // Check marks, enabled states and submenus are not in the mask, so they survive the
        // switch. MIIM_DATA also applies to light items: their dwItemData is 0 here, which clears
        // the caption pointer.
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        if (dark_) {
            info.fType = MFT_OWNERDRAW | (separator ? MFT_SEPARATOR : 0);
            info.dwItemData = reinterpret_cast<ULONG_PTR>(separator ? &kSeparator : &caption);
        } else if (separator) {
            info.fType = MFT_SEPARATOR;
        } else {
            info.fMask |= MIIM_STRING;
            info.fType = MFT_STRING;
            info.dwTypeData = const_cast<char*>(caption.c_str());
        }
        SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
    }
    // The border and the space around the items: the menu's own background unless dark.
    MENUINFO look = {};
    look.cbSize = sizeof look;
    look.fMask = MIM_BACKGROUND;
    // The menu only borrows the brush, which darkBackground_ owns. The setting covers this menu
    // alone; submenus get theirs from their own ApplyLook call.
    look.hbrBack = dark_ ? darkBackground_.Get() : nullptr;
    SetMenuInfo(menu, &look);
}

bool PopupMenu::MeasureItem(MEASUREITEMSTRUCT& item) const {
    if (!dark_ || item.CtlType != ODT_MENU || item.itemData == 0)
        return false;
    const SIZE size = MeasureDarkItem(*reinterpret_cast<const std::string*>(item.itemData));
    item.itemWidth = static_cast<UINT>(size.cx);
    item.itemHeight = static_cast<UINT>(size.cy);
    return true;
}

bool PopupMenu::DrawItem(const DRAWITEMSTRUCT& item) const {
    if (!dark_ || item.CtlType != ODT_MENU || item.itemData == 0)
        return false;
    const auto& caption = *reinterpret_cast<const std::string*>(item.itemData);
    // For a menu, hwndItem holds the menu's handle rather than a window's. The submenu is looked
    // up at each drawing, so a change by SetSubmenu shows the next time.
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    const bool hasSubmenu =
        caption != kSeparator &&
        GetMenuItemInfoA(reinterpret_cast<HMENU>(item.hwndItem), item.itemID, FALSE, &info) &&
        info.hSubMenu != nullptr;
    DrawDarkItem(item, caption, hasSubmenu);
    return true;
}

MenuItem* PopupMenu::Find(UINT id) {
    for (const std::unique_ptr<MenuItem>& item : items_) {
        // 0 is the id Add gives by default, so it finds nothing; of items sharing an id, the first
        // added is returned.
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

namespace {

// The letter that caption underlines ('&' before it, "&&" being an '&' shown), lower case; 0
// when none.
char AcceleratorOf(const std::string& caption) {
    // In "Cut && &Paste" the first '&' is followed by another, so both are skipped, and the next
    // one gives 'p'. A trailing '&' underlines nothing, as the loop stops before the last
    // character.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
        ++i;
    }
    return 0;
}

} // namespace

bool PopupMenu::MenuChar(WPARAM wParam, LPARAM lParam, LRESULT& result) const {
    if (!dark_)
        return false;
    const char typed = static_cast<char>(std::tolower(LOWORD(wParam) & 0xFF));
    // The menu the key was typed in, which may be a submenu, so its items are read through their
    // data instead of from items_.
    const HMENU menu = reinterpret_cast<HMENU>(lParam);
    const int count = GetMenuItemCount(menu);
    int found = -1, matches = 0;
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_FTYPE;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info) ||
            (info.fType & MFT_OWNERDRAW) == 0 || info.dwItemData == 0)
            continue;
        if (AcceleratorOf(*reinterpret_cast<const std::string*>(info.dwItemData)) == typed) {
            if (found < 0)
                found = position;
            ++matches;
        }
    }
    if (found < 0)
        return false;
    // The low word is the position, the high word the action. With the letter at positions 1 and
    // 4, found is 1 and matches 2, so item 1 is only selected.
    result = MAKELRESULT(found, matches == 1 ? MNC_EXECUTE : MNC_SELECT);
    return true;
}

} // namespace wv
