#pragma once
// The real changer: the wallpaper engine over the given platform, reading the settings live.
#include "tray_platform.h"
#include "wallpaper_engine.h"

namespace wv {

class EngineChanger : public BackgroundChanger {
public:
    EngineChanger(EnginePlatform platform, const Settings& settings, CRandom& random,
                  int screenBitsAtStart)
        : engine_(platform, settings, random, screenBitsAtStart) {}
    void ChangeBackground() override { engine_.ChangeBackground(); }
    void ShowAgain(const HistoryEntry& entry) override { engine_.ShowAgain(entry); }
    void UseDayPart(DayPart part) override { engine_.Part = part; }
    HistoryEntry Shown() const override { return engine_.Shown; }
    bool Recompose(const HistoryEntry& entry) override { return engine_.Recompose(entry); }
    bool ChangeDisplayUnderPointer(const HistoryEntry& entry) override {
        return engine_.ChangeDisplayUnderPointer(entry);
    }
    bool PictureExists(const std::string& path) override { return engine_.PictureExists(path); }
    PathSet& Excluded() override { return engine_.Excluded; }
    PathSet& ShownInRound() override { return engine_.ShownInRound; }
    std::string CurrentImage() const override { return engine_.CurrentImage; }
    bool NamesPicture(const std::string& path) override { return engine_.NamesPicture(path); }
    void RemoveLeftovers() override { engine_.RemoveLeftovers(); }

private:
    WallpaperEngine engine_;
};

} // namespace wv
