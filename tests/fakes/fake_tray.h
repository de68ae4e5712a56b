#pragma once
// In-memory stand-ins for the tray controller's platform: they record what they were told and
// answer as set.
#include "fake_text_rules.h"
#include "file_name.h"
#include "picture_format.h"
#include "tray_platform.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace wv {

class FakeTrayView : public TrayView {
public:
    // Every text shown, in order.
    std::vector<std::string> tips;
    std::vector<std::string> labels;
    int paints = 0;
    // Every pause state shown, in order.
    std::vector<bool> pauseStates;

    void ShowTip(const std::string& tip) override { tips.push_back(tip); }
    void ShowLabel(const std::string& label) override { labels.push_back(label); }
    void PaintLabelNow() override { ++paints; }
    void ShowPaused(bool paused) override { pauseStates.push_back(paused); }

    // The latest wake-up asked for (kNoWake before any).
    int64_t wake = kNoWake;
    void WakeAfter(int64_t milliseconds) override { wake = milliseconds; }
};

// A clock that moves only when told.
class FakeClock : public Clock {
public:
    int64_t now = 0;
    int64_t Milliseconds() override { return now; }
    // The calendar moves with now: calendarAtZero is the UTC time at now 0.
    int64_t calendarAtZero = 0;
    int32_t utcOffsetMinutes = 0;
    CalendarTime Calendar() override { return {calendarAtZero + now, utcOffsetMinutes}; }
};

class FakeGuards : public ChangeGuards {
public:
    bool displayReady = true;
    bool remoteSession = false;
    bool userBusy = false;
    bool onBattery = false;
    // The questions asked, in order: "battery", "display", "remote", "busy".
    std::vector<std::string> asked;

    bool DisplayReady() override {
        asked.push_back("display");
        return displayReady;
    }
    bool RemoteSession() override {
        asked.push_back("remote");
        return remoteSession;
    }
    bool UserBusy() override {
        asked.push_back("busy");
        return userBusy;
    }
    bool OnBattery() override {
        asked.push_back("battery");
        return onBattery;
    }
};

class FakePriority : public ProcessPriority {
public:
    bool idle = false;
    void SetIdle(bool value) override { idle = value; }
};

class FakeChanger : public BackgroundChanger {
public:
    std::string image;
    int changes = 0;
    // Runs inside each change; may throw. What it leaves in shown is what the change showed.
    std::function<void()> onChange;
    HistoryEntry shown;
    // Every entry shown again, in order.
    std::vector<HistoryEntry> shownAgain;
    // Runs inside each ShowAgain, after it is recorded; may throw.
    std::function<void()> onShowAgain;
    // Paths where no file is.
    std::set<std::string> gone;
    PathSet excluded;
    PathSet round;
    PathSet favourites;

    void ChangeBackground() override {
        ++changes;
        shown = HistoryEntry();
        if (onChange) {
            onChange();
        }
    }
    void ShowAgain(const HistoryEntry& entry) override {
        shownAgain.push_back(entry);
        shown = HistoryEntry();
        if (onShowAgain) {
            onShowAgain();
        }
        shown = entry;
        image = entry.paths.back();
    }
    const HistoryEntry& Shown() const override { return shown; }
    // The part of the day of later picks, and each part told, in order.
    DayPart part = DayPart::Day;
    std::vector<DayPart> partsTold;
    void UseDayPart(DayPart value) override {
        part = value;
        partsTold.push_back(value);
    }
    // Every entry composed again, in order; recomposeResult is what each returns, and when true
    // shown becomes recomposed.
    std::vector<HistoryEntry> recomposed;
    bool recomposeResult = true;
    HistoryEntry recomposedAs;
    bool Recompose(const HistoryEntry& entry) override {
        recomposed.push_back(entry);
        if (recomposeResult) {
            shown = recomposedAs;
        }
        return recomposeResult;
    }
    // Every entry whose display under the pointer got a new picture; changedDisplayAs is what
    // each shows when changeDisplayResult is true.
    std::vector<HistoryEntry> displayChanged;
    bool changeDisplayResult = true;
    HistoryEntry changedDisplayAs;
    bool ChangeDisplayUnderPointer(const HistoryEntry& entry) override {
        displayChanged.push_back(entry);
        if (changeDisplayResult) {
            shown = changedDisplayAs;
        }
        return changeDisplayResult;
    }
    bool PictureExists(const std::string& path) override { return gone.count(path) == 0; }
    PathSet& Excluded() override { return excluded; }
    PathSet& ShownInRound() override { return round; }
    PathSet& Favourites() override { return favourites; }
    std::string CurrentImage() const override { return image; }
    // By the table of the program's own formats, without the system's.
    bool NamesPicture(const std::string& path) override {
        static const PictureFormatTable formats;
        static FakeTextRules text;
        return FormatNamedBy(formats, path, text) != nullptr;
    }
    // The times leftovers were removed, with the settings' temporary bitmap at each.
    std::vector<std::string> leftoverRemovals;
    // The settings the controller loads, read at each removal; null records "".
    const Settings* settings = nullptr;
    void RemoveLeftovers() override {
        leftoverRemovals.push_back(settings != nullptr ? settings->TempBitmapPath : std::string());
    }
};

class FakePictureShell : public PictureShell {
public:
    // Every call, in order: "open <path>", "folder <path>".
    std::vector<std::string> calls;
    void OpenPicture(const std::string& path) override { calls.push_back("open " + path); }
    void ShowInFolder(const std::string& path) override { calls.push_back("folder " + path); }
};

} // namespace wv
