#pragma once
// What the tray controller asks of the system around it: the view that shows its texts, the
// guards of a timed change, the process's priority class, the change itself and the clock. The
// Win32 implementations are the main window (src/win32/main_wnd.h), the system's guards
// (src/win32/change_guards.h) and its services (src/win32/main_wnd_services.h);
// tests/fakes/fake_tray.h has in-memory ones.
#include "day_night.h"
#include "history.h"
#include "path_set.h"
#include "platform.h"
#include "settings.h"

#include <cstdint>
#include <string>

namespace wv {

// What the user sees of the count-down.
class TrayView {
public:
    virtual ~TrayView() = default;
    // The tray icon's tip.
    virtual void ShowTip(const std::string& tip) = 0;
    // The options dialog's "Time remaining" label; also while the dialog is hidden.
    virtual void ShowLabel(const std::string& label) = 0;
    // Paints the label at once: what follows blocks the thread.
    virtual void PaintLabelNow() = 0;
    // The Pause item's check mark.
    virtual void ShowPaused(bool paused) = 0;
    // The next tick comes milliseconds from now (and again each as long after it, until
    // armed anew), or never for kNoWake: each call replaces the last.
    virtual void WakeAfter(int64_t milliseconds) = 0;
};

constexpr int64_t kNoWake = -1;

// The count-down's time.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds of a clock that only moves forward and stands still while the computer
    // sleeps; its origin is arbitrary.
    virtual int64_t Milliseconds() = 0;
    // The calendar time now and the local time's offset from UTC now, for the rules of the
    // time of day.
    virtual CalendarTime Calendar() = 0;
};

// The questions asked before a timed change. The controller asks them in the order declared
// and stops at the first that forbids the change.
class ChangeGuards {
public:
    virtual ~ChangeGuards() = default;
    // The computer runs on its battery or saves its battery; asked only when the setting
    // PauseOnBattery is on.
    virtual bool OnBattery() = 0;
    // The display can take a change (DirectDraw's cooperative level is normal); false also
    // when DirectDraw cannot be created, which skips the change without a message.
    virtual bool DisplayReady() = 0;
    // The program runs in a remote session.
    virtual bool RemoteSession() = 0;
    // The user should not be disturbed: busy, full-screen Direct3D, presenting.
    virtual bool UserBusy() = 0;
};

// The process's priority class.
class ProcessPriority {
public:
    virtual ~ProcessPriority() = default;
    // Idle while true; normal otherwise.
    virtual void SetIdle(bool idle) = 0;
};

// One wallpaper change and the name it picked last.
class BackgroundChanger {
public:
    virtual ~BackgroundChanger() = default;
    // Picks and shows new pictures. May throw Error.
    virtual void ChangeBackground() = 0;
    // Shows an entry of the history again, decoded afresh; the pictures named follow it
    // (CurrentImage). May throw Error.
    virtual void ShowAgain(const HistoryEntry& entry) = 0;
    // Composes entry's pictures again for the displays as they are now (a display that is new
    // gets a new pick); false, nothing done, when there is nothing to compose again (no
    // display, or the layout entry was composed for). Shown tells the result. May throw Error.
    virtual bool Recompose(const HistoryEntry& entry) = 0;
    // Composes entry's pictures again with a new pick for the display under the pointer alone
    // (its folder, its shape); Shown tells the result. False, nothing done, when entry is no
    // composition, the pointer is over none of its displays or no folder shows a picture. May
    // throw Error.
    virtual bool ChangeDisplayUnderPointer(const HistoryEntry& entry) = 0;
    // The catalogue of later picks is made of the folders of part (FoldersOfDayPart).
    virtual void UseDayPart(DayPart part) = 0;
    // What the latest ChangeBackground or ShowAgain showed; empty when it showed nothing.
    virtual const HistoryEntry& Shown() const = 0;
    // True when a file is at path.
    virtual bool PictureExists(const std::string& path) = 0;
    // The pictures no change picks, and those of the round of no repeats: the controller
    // loads and saves them, the changer reads and updates them.
    virtual PathSet& Excluded() = 0;
    virtual PathSet& ShownInRound() = 0;
    // The favourites, which the pick prefers as FavouritesPick says: the controller loads,
    // saves and changes them, the changer reads them and drops those proven gone.
    virtual PathSet& Favourites() = 0;
    // Catalogue name of the latest pick; empty before the first.
    virtual std::string CurrentImage() const = 0;
    // True when path's own extension is one of the picture formats' (PictureFormatTable::ByName).
    virtual bool NamesPicture(const std::string& path) = 0;
    // Removes the new files of changes cut off in earlier runs (a shutdown or a killed process
    // during a change) from beside the temporary bitmap. Never throws.
    virtual void RemoveLeftovers() = 0;
};

// The picture's own file, handed to the user's shell.
class PictureShell {
public:
    virtual ~PictureShell() = default;
    // Opens the file at path with the user's default program for it.
    virtual void OpenPicture(const std::string& path) = 0;
    // Opens the folder of path with the file selected.
    virtual void ShowInFolder(const std::string& path) = 0;
};

struct TrayPlatform {
    TrayView& view;
    ChangeGuards& guards;
    ProcessPriority& priority;
    BackgroundChanger& changer;
    Clock& clock;
    // Where the settings are loaded from and saved to.
    Registry& registry;
    SettingsEnvironment& environment;
    // The code page's lead bytes, so that a shortened tip splits no character.
    TextRules& text;
    // Where the history, the excluded pictures and the round of no repeats are remembered.
    FileSystem& files;
    PictureShell& shell;
};

} // namespace wv
