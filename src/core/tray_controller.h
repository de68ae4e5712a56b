#pragma once
// TrayController: what the resident program decides between two changes. It owns the
// count-down, the pause state and the order of the guards; it takes the tray menu's commands,
// the one-second tick and the options dialog's events, and acts through its platform.
#include "countdown.h"
#include "crandom.h"
#include "history.h"
#include "online_item.h"
#include "online_service.h"
#include "options_events.h"
#include "settings.h"
#include "tray_commands.h"
#include "tray_platform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wv {

class TrayController : public OptionsEvents {
public:
    // Everything given must outlive the controller. settings is the program's one copy: the
    // dialog edits it, the engine and the count-down read it.
    TrayController(TrayPlatform platform, Settings& settings, CRandom& random);

    // The main window and its icon exist: loads the settings and what was remembered (the
    // history, the excluded pictures, the favourites, the round of no repeats), has the leftovers
    // of cut-off changes removed from beside the temporary bitmap, seeds the generator with now
    // (the calendar time in seconds) and starts counting, the first change due a second later.
    void Start(uint32_t now);

    // A tick: the time the platform's view was asked to wake the controller has come (or any
    // time: a tick only reads the clock). With a folder marked Day or Night, a switch between
    // day and night since the last tick (DayPartAt with the platform's calendar) makes the
    // changer's catalogue that of the new part and, when every guard allows it, changes at
    // once to new pictures of it as a run-out does (the count starts over). Shows the counting
    // label, and the counting tip when it matters (see below); when the count ran out and every
    // guard allows it, shows the changing texts and changes (as ChangeNow does) at the idle
    // priority class; then arms the next tick. An exception from the change reaches the caller
    // after the priority is normal again and the count has started over. Nothing while paused
    // (but the catalogue follows the part of the day).
    //
    // The tip goes to the shell, a call into another process, only when somebody may read it:
    // at each tick while the pointer rests on the icon and for kHoverTipMs after its last move
    // there; at the first tick after a state change (start, a skipped or attempted change,
    // resume, Reset Timer, Change Now, a count lowered to a shorter interval); at least every
    // kTipRefreshMs otherwise. The changing and paused tips are sent at once.
    void Tick();
    // The pointer moved over the tray icon: the current counting tip is sent at once when the
    // shell holds another, and at each second's tick for kHoverTipMs from now.
    void PointerOverIcon();
    // Changes at once: no guard is asked, no text changes, the count goes on; the tip names
    // the new picture from the next second's tick. The change shows the next entry of the
    // history whose pictures are all there and none excluded; past the newest it picks new
    // pictures and records them as the newest entry. Nothing while a change runs.
    void ChangeNow();
    // Shows the nearest earlier entry of the history whose pictures are all there and none
    // excluded, decoded afresh; the count goes on, and the tip names it from the next second.
    // Nothing when there is none or while a change runs.
    void PreviousPicture();
    // With one picture per display showing, a new picture for the display under the pointer
    // alone, the others as they are; the new composition is recorded as the newest entry of
    // the history, so that Previous Picture brings the one before back. The count goes on.
    // Nothing while a change runs, without one picture per display, or when the pointer is
    // over no display.
    void NextOnDisplay();
    // Opens the picture showing on display (an index into ShowingPictures()) with the user's
    // program for it, or its folder with it selected; nothing for a display that shows none.
    void OpenPicture(size_t display);
    void ShowInFolder(size_t display);
    // Excludes the picture showing on display from every later catalogue and changes at once
    // as ChangeNow; nothing for a display that shows none, or while a change runs.
    void NeverShow(size_t display);
    // Makes the picture showing on display a favourite, or one no more when it is, and saves
    // the favourites at once; nothing for a display that shows none, or while a change runs.
    void ToggleFavourite(size_t display);
    // Whether the picture showing on display is a favourite; false for a display that shows
    // none.
    bool IsFavourite(size_t display) const;
    // Pauses (the paused tip and label from the count as it stands; no ticks) or resumes (the
    // paused texts stay until the next second's tick).
    void TogglePause();
    // TogglePause when not paused, and when paused.
    void Suspend();
    void Resume();
    // The full interval again, shown from the next second's tick on.
    void ResetTimer();
    // The display layout changed (a display plugged in or out, a docking station, a resolution
    // or an orientation changed). A docking station reports several changes in a row, so the
    // layout is acted on once kLayoutSettleMs have passed without another: with one picture per
    // display, the pictures showing are composed again for the new layout (the changer decides
    // whether it differs; a display that is new gets a new pick), and the history's entry
    // showing becomes what was composed. The count-down is not touched; also while paused.
    // A failure reaches the caller of the tick, as a change's does.
    void DisplaysChanged();
    // The user came back: the session was unlocked or the computer resumed from sleep. With
    // ChangeOnReturn, a change runs kReturnSettleMs after the last of a burst of these (an
    // unlock and a resume arrive together), as a timed change does: only when every guard
    // allows it, not while paused, and the count starts over. A return within kReturnQuietMs
    // of the start (whose first change is the one of a sign-in) or of the last change on
    // return belongs to the same burst and changes nothing. Without ChangeOnReturn, nothing.
    void UserReturned();

    // Windows' app mode changed or was read: light (AppsUseLightTheme not 0), dark, or none
    // where the value does not exist; may come before Start. With the app mode as what day is,
    // a switch between day and night follows at once (see Tick).
    void AppModeChanged(std::optional<bool> light);

    // The options dialog is shown (its label is kept current each second) and loads the
    // settings; confirmed, it saves them; hidden, its label needs no more ticks.
    void DialogShown() override;
    void DialogConfirmed() override;
    void DialogHidden();

    // Every command, in the tray menu's order.
    static std::span<const CommandRow> Commands();
    // Carries out command as its row says: every command but Options and Exit, which the
    // windows carry out (nothing here). display names the picture of OpenPicture, ShowInFolder
    // and NeverShow.
    void Run(TrayCommand command, size_t display = 0);
    // Whether command does anything now, so that its item can be greyed: ChangeNow and
    // NeverShow not while a change runs, NextOnDisplay only with one picture per display
    // showing and no change running, NeverShow, OpenPicture and ShowInFolder only once a
    // picture shows, PreviousPicture only with an earlier entry to show and no change running,
    // Suspend only when not paused, Resume only when paused; every other command always.
    bool Available(TrayCommand command);
    // Whether command's item (with perDisplay, the item of display) shows a check mark: Favourite
    // while the picture showing there is a favourite; false for every command whose mark the
    // windows set themselves (Pause).
    bool Checked(TrayCommand command, size_t display = 0) const;
    // The paths of the pictures showing: one, or one for each display in the order of the
    // displays; none before the first change.
    std::vector<std::string> ShowingPictures() const;
    // The credit of the picture at path when it is a fetched one (in OnlineFolder, with its side
    // record); read once for the last path asked about.
    const std::optional<PictureCredit>& CreditOf(const std::string& path);
    // What the tip calls the picture the changer names image (CurrentImage: its name within
    // its folder): the title of the picture showing when that is the one and has a credit that
    // the code page holds, else image.
    std::string TipName(const std::string& image);
    // Shows the credit of the picture showing on display, when it has one.
    void AboutPicture(size_t display);
    // Whether a picture showing has a credit.
    bool AnyCredit();
    // The items naming them in a submenu, in the same order: each picture's name in the first
    // picture folder that holds it (its path when none does), "&" doubled so that the menu shows it
    // as it is.
    std::vector<std::string> PictureItemTexts() const;
    // The number of excluded pictures, and bringing them all back (at once, saved).
    size_t ExcludedCount() const override;
    void BringAllBack() override;

    // The online pictures' service the ticks drive (nullptr: none), attached before Start. While
    // OnlinePictures is off it is given no source, asked nothing and wakes nothing.
    void AttachOnline(OnlinePictures* online) { online_ = online; }

    // The program's settings as last loaded or confirmed.
    const Settings& CurrentSettings() const { return settings_; }
    bool Paused() const { return paused_; }
    // Whole seconds until the next timed change, as a tick now would show them.
    int32_t SecondsLeft() const;
    // Milliseconds from now to the next tick the controller needs, or kNoWake: the run-out;
    // the next second's end while a tick must show a new count (the pointer on the icon or
    // within kHoverTipMs of its last move there, the dialog's label shown, a state change not
    // yet shown, a count above a lowered interval); the tip's refresh; the next switch between
    // day and night while a folder is marked for one. Nothing while paused.
    // Each command and tick arms the platform's view with it.
    int64_t NextWake() const;

    // A tooltip closes on its own after its autopop delay, ten times the double-click time
    // (5 s at the default 500 ms); 30 s also cover double-click times up to 3 s, and cost at
    // most 30 sends per hover.
    static constexpr int64_t kHoverTipMs = 30000;
    // The longest time without sending the tip: whatever way the shell shows it without the
    // pointer's move reaching the program, it is at most this old.
    static constexpr int64_t kTipRefreshMs = 60000;
    static constexpr int64_t kLayoutSettleMs = 2000;
    static constexpr int64_t kReturnSettleMs = 2000;
    static constexpr int64_t kReturnQuietMs = 10000;

    // Told, at the end of each change or picture shown again (also one that failed), the
    // pictures showing then, one per display ("" for a display without one), when any shows;
    // inside the change's time, before the tip names the new picture. Must not throw.
    std::function<void(const std::vector<std::string>&)> PicturesShown;
    // Shows a fetched picture's credit to the user (AboutPicture). Unset: nothing shows.
    std::function<void(const PictureCredit& credit)> ShowCredit;
    // A UTF-8 text (a credit's) in the program's code page, or "" where it cannot be held
    // there. Unset: "" (the tip then names the picture by its path).
    std::function<std::string(const std::string& utf8)> TextOfUtf8;

private:
    struct NewPictureShown;
    bool ChangeAllowed();
    // One picture per display is on and the entry showing is a composition.
    bool OneEachShowing() const;
    // The change of a run-out or a return: the changing texts, the idle priority, the count
    // started over from its end.
    void TimedChange(bool fresh = false);
    // Composes the pictures showing again for the displays as they are now (DisplaysChanged).
    void ComposeForDisplays();
    // The change of Tick and ChangeNow: the next entry of the history, else new pictures;
    // always new pictures when fresh.
    void Forward(bool fresh = false);
    // The part of the day now by the settings' rule, the calendar and the app mode.
    DayPartNow PartNow() const;
    // Makes the changer's catalogue that of the part of the day now; true when a marked folder
    // makes the part matter and it differs from the one before.
    bool FollowDayPart();
    // An entry can be shown again: its files are there, none of them excluded.
    bool Usable(const HistoryEntry& entry);
    std::optional<size_t> EarlierEntry();
    // The picture showing on display; "" when none.
    std::string ShowingPicture(size_t display) const;
    // Writes what is remembered to the files whose lines changed since they were read or
    // last written successfully.
    void Remember();
    // The end of a change: what it changed is remembered, and PicturesShown told what shows.
    void ChangeEnded();
    int64_t Now() const { return platform_.clock.Milliseconds(); }
    bool Hovering(int64_t now) const;
    // The counting tip of a tick, sent when it matters.
    void UpdateTip(const std::string& tip, const std::string& image, int64_t now);
    // Sends tip to the shell; stale makes the next second's tick send its counting tip.
    void SendTip(const std::string& tip, bool stale);
    // Arms the view for NextWake().
    void Arm();
    // Hands the online pictures' service the sources the settings name.
    void ConfigureOnline();
    // Lets the online pictures' service start a fetch that is due: the guards are asked only
    // then (the battery, a remote session, a busy user; the display does not matter).
    void PollOnline();

    TrayPlatform platform_;
    OnlinePictures* online_ = nullptr;
    // The last path CreditOf read, and what it found there.
    std::string creditPath_;
    std::optional<PictureCredit> credit_;
    Settings& settings_;
    CRandom& random_;
    Countdown countdown_;
    bool paused_ = false;
    bool dialogShown_ = false;
    // The latest tip and the one the shell holds.
    std::string tip_;
    std::string sentTip_;
    // The picture named by the latest counting tip sent.
    std::string sentImage_;
    // The shell's tip must be replaced at the next second's tick.
    bool tipStale_ = true;
    // When the tip was last sent, and the pointer last moved over the icon (none yet).
    int64_t sentAt_ = 0;
    int64_t pointerAt_ = 0;
    bool pointerSeen_ = false;
    // A change or a picture shown again is under way.
    bool changing_ = false;
    // When the displays' layout is acted on; none while no change of it waits.
    std::optional<int64_t> layoutDue_;
    // When the change on return runs; none while no return waits.
    std::optional<int64_t> returnDue_;
    // When the latest change on return (or the start) was; returns before kReturnQuietMs
    // after it are ignored.
    int64_t returnChangedAt_ = 0;
    // The part of the day the changer was told, and the app mode last heard of.
    DayPart part_ = DayPart::Day;
    std::optional<bool> lightAppMode_;
    bool started_ = false;
    History history_;
    // The remembered files, and their lines as read or last written successfully.
    struct RememberedFile {
        std::string path;
        std::vector<std::string> lines;
    };
    RememberedFile historyFile_, excludedFile_, roundFile_, favouritesFile_;
};

} // namespace wv
