#include "tray_controller.h"

#include "file_name.h"
#include "remembered_file.h"
#include "scope_exit.h"
#include "side_record.h"

#include <algorithm>
#include <functional>

namespace wv {

namespace {

// The idle priority class for its lifetime, the normal one again when it ends, also by an
// exception.
class IdlePriority {
public:
    explicit IdlePriority(ProcessPriority& priority) : priority_(priority) {
        priority_.SetIdle(true);
    }
    ~IdlePriority() { priority_.SetIdle(false); }
    IdlePriority(const IdlePriority&) = delete;
    IdlePriority& operator=(const IdlePriority&) = delete;

private:
    ProcessPriority& priority_;
};

// Marks a change as running for its lifetime, and has what it changed remembered when it ends,
// also by an exception (a round of no repeats goes on whether the picture could be shown or
// not).
class ChangeRunning {
public:
    ChangeRunning(bool& changing, std::function<void()> remember)
        : changing_(changing), remember_(std::move(remember)) {
        changing_ = true;
    }
    ~ChangeRunning() {
        changing_ = false;
        remember_();
    }
    ChangeRunning(const ChangeRunning&) = delete;
    ChangeRunning& operator=(const ChangeRunning&) = delete;

private:
    bool& changing_;
    std::function<void()> remember_;
};

} // namespace

TrayController::TrayController(TrayPlatform platform, Settings& settings, CRandom& random)
    : platform_(platform), settings_(settings), random_(random) {}

void TrayController::Start(uint32_t now) {
    LoadSettings(settings_, platform_.registry, platform_.environment);
    ConfigureOnline();
    part_ = PartNow().part;
    platform_.changer.UseDayPart(part_);
    started_ = true;
    const auto read = [this](RememberedFile& file, const char* name, const char* header) {
        file.path = RememberedFilePath(platform_.environment, name);
        file.lines = ReadRememberedLines(platform_.files, file.path, header);
    };
    read(historyFile_, History::kFileName, History::kHeader);
    read(excludedFile_, kExclusionsFileName, kExclusionsHeader);
    read(roundFile_, kRoundFileName, kRoundHeader);
    read(favouritesFile_, kFavouritesFileName, kFavouritesHeader);
    history_ = History::FromLines(historyFile_.lines);
    platform_.changer.Excluded() = PathSet::FromLines(excludedFile_.lines);
    platform_.changer.ShownInRound() = PathSet::FromLines(roundFile_.lines);
    platform_.changer.Favourites() = PathSet::FromLines(favouritesFile_.lines);
    // Beside the temporary bitmap as the settings name it, before the first change starts
    // new files there.
    platform_.changer.RemoveLeftovers();
    random_.Seed(now);
    countdown_ = Countdown();
    countdown_.CountFrom(Now(), 1);
    returnDue_.reset();
    returnChangedAt_ = Now();
    paused_ = false;
    dialogShown_ = false;
    tipStale_ = true;
    pointerSeen_ = false;
    platform_.view.ShowPaused(false);
    Arm();
}

void TrayController::Tick() {
    if (layoutDue_ && Now() >= *layoutDue_) {
        layoutDue_.reset();
        const ScopeExit armAfterwards([this] { Arm(); });
        ComposeForDisplays();
    }
    const bool switched = FollowDayPart();
    if (paused_) {
        return;
    }
    PollOnline();
    const int64_t now = Now();
    if (switched && !changing_ && ChangeAllowed()) {
        TimedChange(true);
        return;
    }
    if (returnDue_ && now >= *returnDue_) {
        returnDue_.reset();
        returnChangedAt_ = now;
        if (!changing_ && ChangeAllowed()) {
            TimedChange();
            return;
        }
    }
    const std::string image = platform_.changer.CurrentImage();
    TickResult tick =
        countdown_.Tick(now, TipName(image), settings_.IntervalMinutes, platform_.text);
    UpdateTip(tick.tip, image, now);
    platform_.view.ShowLabel(tick.label);
    // Started over or lowered to a shorter interval: the next tip jumps.
    if (countdown_.SecondsLeft(now) != tick.secondsLeft) {
        tipStale_ = true;
    }
    if (!tick.runOut || !ChangeAllowed()) {
        Arm();
        return;
    }
    TimedChange();
}

void TrayController::TimedChange(bool fresh) {
    SendTip(kChangingTip, true);
    platform_.view.ShowLabel(kChangingLabel);
    platform_.view.PaintLabelNow();
    // The time the change takes is not counted: the full interval runs from its end, also
    // when it fails.
    const ScopeExit countFromTheEnd([this] {
        countdown_.Reset(Now(), settings_.IntervalMinutes);
        Arm();
    });
    IdlePriority idle(platform_.priority);
    Forward(fresh);
}

void TrayController::Forward(bool fresh) {
    ChangeRunning running(changing_, [this] { ChangeEnded(); });
    const std::optional<size_t> later =
        fresh ? std::nullopt
              : history_.Later([this](const HistoryEntry& entry) { return Usable(entry); });
    if (later) {
        // Moved on also when the entry fails to show, so that the next change goes past it.
        history_.ShowAt(*later);
        platform_.changer.ShowAgain(history_.At(*later));
        return;
    }
    platform_.changer.ChangeBackground();
    HistoryEntry shown = platform_.changer.Shown();
    if (!shown.Empty()) {
        history_.Record(std::move(shown));
    }
}

DayPartNow TrayController::PartNow() const {
    return DayPartAt(settings_, platform_.clock.Calendar(), lightAppMode_);
}

bool TrayController::FollowDayPart() {
    if (!FoldersFollowDayPart(settings_)) {
        return false;
    }
    const DayPart part = PartNow().part;
    if (part == part_) {
        return false;
    }
    part_ = part;
    platform_.changer.UseDayPart(part);
    return true;
}

void TrayController::AppModeChanged(std::optional<bool> light) {
    lightAppMode_ = light;
    // Before the start the settings are not loaded: Start takes the part from the mode.
    if (started_ && settings_.DayNightRule == DayRule::AppMode) {
        Tick();
    }
}

bool TrayController::Usable(const HistoryEntry& entry) {
    BackgroundChanger& changer = platform_.changer;
    return std::all_of(entry.paths.begin(), entry.paths.end(), [&](const std::string& path) {
        return !changer.Excluded().Contains(path) && changer.PictureExists(path);
    });
}

std::optional<size_t> TrayController::EarlierEntry() {
    return history_.Earlier([this](const HistoryEntry& entry) { return Usable(entry); });
}

void TrayController::Remember() {
    const auto write = [this](RememberedFile& file, const char* header,
                              std::vector<std::string> lines) {
        // Only a file written holds the lines: one that failed is written at the next chance.
        if (lines != file.lines && WriteRememberedLines(platform_.files, file.path, header, lines))
            file.lines = std::move(lines);
    };
    write(historyFile_, History::kHeader, history_.Lines());
    write(excludedFile_, kExclusionsHeader, platform_.changer.Excluded().Lines());
    write(roundFile_, kRoundHeader, platform_.changer.ShownInRound().Lines());
    write(favouritesFile_, kFavouritesHeader, platform_.changer.Favourites().Lines());
}

void TrayController::ChangeEnded() {
    Remember();
    const std::vector<std::string> showing = ShowingPictures();
    if (PicturesShown && !showing.empty())
        PicturesShown(showing);
}

bool TrayController::Hovering(int64_t now) const {
    // Up to the tick of the hover time's last second, however late it comes.
    return pointerSeen_ && now - pointerAt_ < kHoverTipMs + 1000;
}

void TrayController::PointerOverIcon() {
    const int64_t now = Now();
    pointerAt_ = now;
    pointerSeen_ = true;
    // Before the first tick the loading tip stays; while paused the paused one.
    if (!paused_ && !tip_.empty()) {
        const std::string image = platform_.changer.CurrentImage();
        const std::string tip =
            CountingTip(TipName(image), countdown_.SecondsLeft(now), platform_.text);
        tip_ = tip;
        if (tip != sentTip_) {
            SendTip(tip, tipStale_);
            sentImage_ = image;
        }
    }
    Arm();
}

void TrayController::UpdateTip(const std::string& tip, const std::string& image, int64_t now) {
    tip_ = tip;
    if (Hovering(now) || tipStale_ || image != sentImage_ || now - sentAt_ >= kTipRefreshMs) {
        SendTip(tip, false);
        sentImage_ = image;
    }
}

void TrayController::SendTip(const std::string& tip, bool stale) {
    platform_.view.ShowTip(tip);
    tip_ = tip;
    sentTip_ = tip;
    tipStale_ = stale;
    sentAt_ = Now();
}

int32_t TrayController::SecondsLeft() const { return countdown_.SecondsLeft(Now()); }

int64_t TrayController::NextWake() const {
    const int64_t now = Now();
    const std::optional<int64_t> layout =
        layoutDue_ ? std::optional<int64_t>(std::max<int64_t>(*layoutDue_ - now, 0)) : std::nullopt;
    if (paused_) {
        return layout.value_or(kNoWake);
    }
    int64_t wake = std::min(countdown_.UntilRunOut(now), layout.value_or(INT64_MAX));
    if (returnDue_) {
        wake = std::min(wake, std::max<int64_t>(*returnDue_ - now, 0));
    }
    if (FoldersFollowDayPart(settings_)) {
        if (const std::optional<int64_t> untilSwitch = PartNow().untilSwitch) {
            wake = std::min(wake, *untilSwitch);
        }
    }
    const bool everySecond = tipStale_ || dialogShown_ ||
                             (pointerSeen_ && now - pointerAt_ < kHoverTipMs) ||
                             countdown_.AboveInterval(now, settings_.IntervalMinutes);
    if (everySecond) {
        wake = std::min(wake, countdown_.UntilNextSecond(now));
    }
    wake = std::min(wake, std::max<int64_t>(sentAt_ + kTipRefreshMs - now, 0));
    if (online_ != nullptr && settings_.OnlinePictures) {
        const int64_t online = online_->MillisecondsToDue();
        if (online != kNoWake)
            wake = std::min(wake, online);
    }
    return wake;
}

void TrayController::ConfigureOnline() {
    if (online_ != nullptr)
        online_->Configure(OnlineSourcesOf(settings_));
}

void TrayController::PollOnline() {
    if (online_ == nullptr || !settings_.OnlinePictures || online_->MillisecondsToDue() != 0)
        return;
    ChangeGuards& guards = platform_.guards;
    const bool allowed = !(settings_.PauseOnBattery && guards.OnBattery()) &&
                         !guards.RemoteSession() && !guards.UserBusy();
    const std::vector<std::string> showing = ShowingPictures();
    const std::vector<std::string> favourites = platform_.changer.Favourites().Lines();
    online_->Poll(allowed, std::set<std::string>(showing.begin(), showing.end()),
                  std::set<std::string>(favourites.begin(), favourites.end()));
}

void TrayController::Arm() { platform_.view.WakeAfter(NextWake()); }

void TrayController::DisplaysChanged() {
    layoutDue_ = Now() + kLayoutSettleMs;
    Arm();
}

void TrayController::UserReturned() {
    if (!settings_.ChangeOnReturn || paused_ || Now() - returnChangedAt_ < kReturnQuietMs) {
        return;
    }
    returnDue_ = Now() + kReturnSettleMs;
    Arm();
}

void TrayController::ComposeForDisplays() {
    const HistoryEntry* showing = history_.Showing();
    if (!settings_.MultiMon || changing_ || showing == nullptr || !showing->Composed()) {
        return;
    }
    ChangeRunning running(changing_, [this] { ChangeEnded(); });
    if (platform_.changer.Recompose(*showing)) {
        history_.ReplaceShowing(platform_.changer.Shown());
    }
}

bool TrayController::ChangeAllowed() {
    ChangeGuards& guards = platform_.guards;
    return !(settings_.PauseOnBattery && guards.OnBattery()) && guards.DisplayReady() &&
           !guards.RemoteSession() && !guards.UserBusy();
}

// The tip names the new picture from the next second on, also after a failed change (which
// may have picked one).
struct TrayController::NewPictureShown {
    TrayController& controller;
    ~NewPictureShown() {
        controller.tipStale_ = true;
        controller.Arm();
    }
};

void TrayController::ChangeNow() {
    if (changing_) {
        return;
    }
    const NewPictureShown newPicture{*this};
    Forward();
}

bool TrayController::OneEachShowing() const {
    const HistoryEntry* showing = history_.Showing();
    return settings_.MultiMon && showing != nullptr && showing->Composed();
}

void TrayController::NextOnDisplay() {
    if (changing_ || !OneEachShowing()) {
        return;
    }
    const NewPictureShown newPicture{*this};
    ChangeRunning running(changing_, [this] { ChangeEnded(); });
    if (platform_.changer.ChangeDisplayUnderPointer(*history_.Showing())) {
        HistoryEntry shown = platform_.changer.Shown();
        if (!shown.Empty()) {
            history_.Record(std::move(shown));
        }
    }
}

void TrayController::PreviousPicture() {
    const std::optional<size_t> earlier = changing_ ? std::nullopt : EarlierEntry();
    if (!earlier) {
        return;
    }
    const NewPictureShown newPicture{*this};
    ChangeRunning running(changing_, [this] { ChangeEnded(); });
    history_.ShowAt(*earlier);
    platform_.changer.ShowAgain(history_.At(*earlier));
}

std::vector<std::string> TrayController::ShowingPictures() const {
    const HistoryEntry* showing = history_.Showing();
    return showing != nullptr ? showing->paths : std::vector<std::string>();
}

std::vector<std::string> TrayController::PictureItemTexts() const {
    std::vector<std::string> texts;
    for (const std::string& path : ShowingPictures()) {
        std::string text;
        for (const char c : NameInFolders(path, PictureFolders(settings_))) {
            text += c == '&' ? "&&" : std::string(1, c);
        }
        texts.push_back(text);
    }
    return texts;
}

std::string TrayController::ShowingPicture(size_t display) const {
    const std::vector<std::string> paths = ShowingPictures();
    return display < paths.size() ? paths[display] : std::string();
}

void TrayController::OpenPicture(size_t display) {
    const std::string path = ShowingPicture(display);
    if (path.empty()) {
        return;
    }
    // The shell opens a file by its own extension: a name that the scan's pattern let in but
    // that is no picture format's ("x.jp.reg") would be opened as what that extension says.
    if (platform_.changer.NamesPicture(path)) {
        platform_.shell.OpenPicture(path);
    } else {
        platform_.shell.ShowInFolder(path);
    }
}

void TrayController::ShowInFolder(size_t display) {
    const std::string path = ShowingPicture(display);
    if (!path.empty()) {
        platform_.shell.ShowInFolder(path);
    }
}

void TrayController::NeverShow(size_t display) {
    const std::string path = ShowingPicture(display);
    if (path.empty() || changing_) {
        return;
    }
    platform_.changer.Excluded().Add(path);
    ChangeNow();
}

void TrayController::ToggleFavourite(size_t display) {
    const std::string path = ShowingPicture(display);
    if (path.empty() || changing_) {
        return;
    }
    PathSet& favourites = platform_.changer.Favourites();
    if (favourites.Contains(path)) {
        favourites.Remove(path);
    } else {
        favourites.Add(path);
    }
    Remember();
}

bool TrayController::IsFavourite(size_t display) const {
    const std::string path = ShowingPicture(display);
    return !path.empty() && platform_.changer.Favourites().Contains(path);
}

const std::optional<PictureCredit>& TrayController::CreditOf(const std::string& path) {
    if (path == creditPath_)
        return credit_;
    creditPath_ = path;
    credit_.reset();
    const std::string& folder = settings_.OnlineFolder;
    // Only the fetched pictures have records: nothing beside a picture of the user's is read.
    if (path.empty() || folder.empty() || path.size() <= folder.size() + 1 ||
        platform_.text.Compare(path.substr(0, folder.size()), folder) != 0 ||
        path[folder.size()] != '\\' || path.find('\\', folder.size() + 1) != std::string::npos)
        return credit_;
    try {
        const std::unique_ptr<InputFile> record = platform_.files.OpenRead(SideRecordPath(path));
        // One byte more than a record may hold, so that a longer file is no record.
        std::string text(kSideRecordMax + 1, '\0');
        size_t got = 0;
        while (got < text.size()) {
            const size_t read = record->Read(text.data() + got, text.size() - got);
            if (read == 0)
                break;
            got += read;
        }
        text.resize(got);
        PictureCredit credit;
        if (ReadSideRecord(text, credit))
            credit_ = std::move(credit);
    } catch (const std::exception&) {
        // No record, or one that cannot be read: the picture shows without its credit.
    }
    return credit_;
}

std::string TrayController::TipName(const std::string& image) {
    // The changer names its picture within its folder; the record lies beside the picture's
    // path, which is the showing one of the last display that has one, as the name follows it.
    const std::vector<std::string> showing = ShowingPictures();
    const auto last = std::find_if(showing.rbegin(), showing.rend(),
                                   [](const std::string& path) { return !path.empty(); });
    if (last == showing.rend() || NameInFolders(*last, PictureFolders(settings_)) != image)
        return image;
    const std::optional<PictureCredit>& credit = CreditOf(*last);
    if (!credit || credit->title.empty() || !TextOfUtf8)
        return image;
    const std::string title = TextOfUtf8(credit->title);
    return title.empty() ? image : title;
}

void TrayController::AboutPicture(size_t display) {
    const std::optional<PictureCredit> credit = CreditOf(ShowingPicture(display));
    if (credit && ShowCredit)
        ShowCredit(*credit);
}

bool TrayController::AnyCredit() {
    for (const std::string& path : ShowingPictures())
        if (CreditOf(path))
            return true;
    return false;
}

size_t TrayController::ExcludedCount() const { return platform_.changer.Excluded().Count(); }

void TrayController::BringAllBack() {
    platform_.changer.Excluded().Clear();
    Remember();
}

std::span<const CommandRow> TrayController::Commands() {
    using C = TrayController;
    static const CommandRow rows[] = {
        {TrayCommand::Options, "&Options...", false, false, nullptr, nullptr, nullptr},
        {TrayCommand::ChangeNow, "&Change Now", true, false, [](C& c, size_t) { c.ChangeNow(); },
         [](C& c) { return !c.changing_; }, nullptr},
        {TrayCommand::PreviousPicture, "Pre&vious Picture", false, false,
         [](C& c, size_t) { c.PreviousPicture(); },
         [](C& c) { return !c.changing_ && c.EarlierEntry().has_value(); }, nullptr},
        {TrayCommand::NextOnDisplay, "Next on This &Display", false, false,
         [](C& c, size_t) { c.NextOnDisplay(); },
         [](C& c) { return !c.changing_ && c.OneEachShowing(); }, nullptr},
        {TrayCommand::Pause, "&Pause", false, false, [](C& c, size_t) { c.TogglePause(); }, nullptr,
         nullptr},
        {TrayCommand::ResetTimer, "&Reset Timer", false, false,
         [](C& c, size_t) { c.ResetTimer(); }, nullptr, nullptr},
        {TrayCommand::OpenPicture, "Open P&icture", true, true,
         [](C& c, size_t display) { c.OpenPicture(display); },
         [](C& c) { return c.history_.Showing() != nullptr; }, nullptr},
        {TrayCommand::ShowInFolder, "Show in &Folder", false, true,
         [](C& c, size_t display) { c.ShowInFolder(display); },
         [](C& c) { return c.history_.Showing() != nullptr; }, nullptr},
        {TrayCommand::NeverShow, "&Never Show This Picture", false, true,
         [](C& c, size_t display) { c.NeverShow(display); },
         [](C& c) { return !c.changing_ && c.history_.Showing() != nullptr; }, nullptr},
        {TrayCommand::Favourite, "Favo&urite", false, true,
         [](C& c, size_t display) { c.ToggleFavourite(display); },
         [](C& c) { return !c.changing_ && c.history_.Showing() != nullptr; },
         [](const C& c, size_t display) { return c.IsFavourite(display); }},
        {TrayCommand::AboutPicture, "&About This Picture", false, true,
         [](C& c, size_t display) { c.AboutPicture(display); }, [](C& c) { return c.AnyCredit(); },
         nullptr},
        {TrayCommand::Exit, "E&xit", true, false, nullptr, nullptr, nullptr},
        {TrayCommand::Suspend, nullptr, false, false, [](C& c, size_t) { c.Suspend(); },
         [](C& c) { return !c.paused_; }, nullptr},
        {TrayCommand::Resume, nullptr, false, false, [](C& c, size_t) { c.Resume(); },
         [](C& c) { return c.paused_; }, nullptr},
    };
    return rows;
}

namespace {

const CommandRow* RowOf(TrayCommand command) {
    for (const CommandRow& row : TrayController::Commands()) {
        if (row.command == command)
            return &row;
    }
    return nullptr;
}

} // namespace

std::optional<PictureItem> PictureItemOfId(uint32_t id) {
    if (id < kFirstPictureItemId)
        return std::nullopt;
    const auto named = static_cast<TrayCommand>((id - kFirstPictureItemId) / kPictureItemDisplays);
    const CommandRow* row = RowOf(named);
    if (!row || !row->perDisplay)
        return std::nullopt;
    return PictureItem{named, (id - kFirstPictureItemId) % kPictureItemDisplays};
}

void TrayController::Run(TrayCommand command, size_t display) {
    const CommandRow* row = RowOf(command);
    if (row && row->run)
        row->run(*this, display);
}

bool TrayController::Available(TrayCommand command) {
    const CommandRow* row = RowOf(command);
    return !row || !row->available || row->available(*this);
}

bool TrayController::Checked(TrayCommand command, size_t display) const {
    const CommandRow* row = RowOf(command);
    return row && row->checked && row->checked(*this, display);
}

void TrayController::TogglePause() {
    const int64_t now = Now();
    paused_ = !paused_;
    platform_.view.ShowPaused(paused_);
    if (paused_) {
        // A return that waits is not kept for after the pause.
        returnDue_.reset();
        countdown_.Pause(now);
        const int32_t left = countdown_.SecondsLeft(now);
        SendTip(PausedTip(TipName(platform_.changer.CurrentImage()), left, platform_.text), true);
        platform_.view.ShowLabel(PausedLabel(left));
    } else {
        // A switch of the day's part during the pause changes nothing: the pictures wait for
        // the count, as everything else does.
        FollowDayPart();
        countdown_.Resume(now);
    }
    Arm();
}

void TrayController::Suspend() {
    if (!paused_) {
        TogglePause();
    }
}

void TrayController::Resume() {
    if (paused_) {
        TogglePause();
    }
}

void TrayController::ResetTimer() {
    countdown_.Reset(Now(), settings_.IntervalMinutes);
    tipStale_ = true;
    Arm();
}

void TrayController::DialogShown() {
    LoadSettings(settings_, platform_.registry, platform_.environment);
    FollowDayPart();
    dialogShown_ = true;
    // The label as of now: the last tick may lie a minute back.
    if (!paused_ && !tip_.empty()) {
        platform_.view.ShowLabel(CountingLabel(SecondsLeft()));
    }
    Arm();
}

void TrayController::DialogConfirmed() {
    SaveSettings(settings_, platform_.registry);
    ConfigureOnline();
    // New marks or a new rule take effect with the next change.
    FollowDayPart();
    Arm();
}

void TrayController::DialogHidden() {
    dialogShown_ = false;
    Arm();
}

} // namespace wv
