#pragma once
// In-memory stand-ins for the tray controller's platform: they record what they were told and
// answer as set.
#include "tray_platform.h"

#include <cstdint>
#include <functional>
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
    // Runs inside each change; may throw.
    std::function<void()> onChange;

    void ChangeBackground() override {
        ++changes;
        if (onChange) {
            onChange();
        }
    }
    std::string CurrentImage() const override { return image; }
    // The times leftovers were removed, with the settings' temporary bitmap at each.
    std::vector<std::string> leftoverRemovals;
    // The settings the controller loads, read at each removal; null records "".
    const Settings* settings = nullptr;
    void RemoveLeftovers() override {
        leftoverRemovals.push_back(settings != nullptr ? settings->TempBitmapPath : std::string());
    }
};

} // namespace wv
