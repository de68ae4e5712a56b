/*
 * Fetches pictures from the configured sources on a background thread and keeps a lasting record
 * of what was fetched. Configure sets the sources, MillisecondsToDue tells the caller when to come
 * back, and Poll starts a fetch once something is due. The thread works on its own Run, a copy of
 * the state, so state_ is touched only on the calling side. Collect merges a finished Run into
 * state_ and saves it; Poll, Wait and TakeFinished all go through it. lock_ guards the hand-over:
 * run_, running_ and ended_.
 */
#include "online_service.h"

#include "picture_feed.h"
#include "picture_of_the_day.h"
#include "remembered_file.h"
#include "side_record.h"
#include "tray_platform.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace wv {

OnlineSources OnlineSourcesOf(const Settings& settings) {
    OnlineSources sources;
    // Without a folder there is nowhere to put pictures, so that counts as switched off.
    if (!settings.OnlinePictures || settings.OnlineFolder.empty())
        return sources;
    sources.enabled = true;
    sources.pictureOfTheDay = settings.PictureOfTheDay;
    // Feeds keep the order of the settings. Unusable addresses are skipped, and a repeated one is
    // taken once, because the address is also the key of the source's state.
    for (const std::string& feed : settings.Feeds)
        if (IsHttpsAddress(feed) &&
            std::find(sources.feeds.begin(), sources.feeds.end(), feed) == sources.feeds.end())
            sources.feeds.push_back(feed);
    sources.folder = settings.OnlineFolder;
    // The setting is raised to at least 1 and multiplied by 1048576, so 0 or a negative number
    // gives a quota of 1048576 bytes. The cast comes before the shift so that large settings do
    // not overflow an int.
    sources.quotaBytes = static_cast<uint64_t>(std::max(settings.OnlineQuota, 1)) << 20;
    return sources;
}

// One fetch: what the thread is given, and what it hands back.
struct OnlinePictures::Run {
    OnlineSources sources;
    std::string dayFeed;
    // Keys of the sources to fetch. Collect merges the state of just these, so clearing the list
    // leaves every source as it was.
    std::vector<std::string> due;
    // Copies taken when the fetch starts, so the caller may change its own sets meanwhile.
    std::set<std::string> showing, favourites;
    int64_t startedAt = 0;
    // The state as the fetch found it, brought up to date as it goes.
    OnlineState state;
    // Full paths of the pictures stored by this fetch, which TakeFinished passes on.
    std::vector<std::string> finished;
    bool metered = false;
    bool cancelled = false;
    // The fetch ended early on an exception (memory ran out): tried again later.
    bool failed = false;
};

namespace {

// A file being written that remembers how far it was written, so that it can be read back.
class CountedOutput : public OutputFile {
public:
    explicit CountedOutput(OutputFile& inner) : inner_(inner) {}
    void WriteAt(uint64_t offset, const void* data, size_t size) override {
        inner_.WriteAt(offset, data, size);
        // The furthest end of any write, so writing again at an earlier offset does not shrink it.
        // It is updated only after the inner write has returned, so a write that throws is not
        // counted.
        size_ = std::max(size_, offset + size);
    }
    void ReadAt(uint64_t offset, void* data, size_t size) override {
        inner_.ReadAt(offset, data, size);
    }
    void Reserve(uint64_t size) override { inner_.Reserve(size); }
    void Commit() override { inner_.Commit(); }
    uint64_t Size() const { return size_; }

private:
    OutputFile& inner_;
    uint64_t size_ = 0;
};

// What was written to a file, read back.
class WrittenInput : public InputFile {
public:
    WrittenInput(OutputFile& file, uint64_t size) : file_(file), size_(size) {}
    uint64_t Size() override { return size_; }
    size_t Read(void* buffer, size_t size) override {
        // The subtraction cannot wrap because position_ never exceeds size_: Seek limits it, and
        // Read moves on by no more than what is left.
        const size_t count = static_cast<size_t>(std::min<uint64_t>(size, size_ - position_));
        if (count == 0)
            return 0;
        try {
            file_.ReadAt(position_, buffer, count);
        } catch (const std::exception&) {
            // A failed read looks like the end of the data. Callers that need all of it must
            // compare with Size(), or treat an early 0 as an error as FetchPicture does.
            return 0;
        }
        position_ += count;
        return count;
    }
    void Rewind() override { position_ = 0; }
    void Seek(uint64_t position) override { position_ = std::min(position, size_); }

private:
    OutputFile& file_;
    uint64_t size_;
    uint64_t position_ = 0;
};

// The fetcher's own reason wins over the general wording. The text ends up in SourceState::failure
// and is shown by ResultText.
std::string Reason(const FetchResult& result) {
    if (!result.reason.empty())
        return result.reason;
    switch (result.outcome) {
    case FetchResult::Outcome::Done:
        return {};
    case FetchResult::Outcome::Unreachable:
        return "no connection";
    case FetchResult::Outcome::NotSecure:
        return "not a secure address";
    case FetchResult::Outcome::TooLarge:
        return "too large";
    case FetchResult::Outcome::HttpStatus:
        return "HTTP " + std::to_string(result.status);
    case FetchResult::Outcome::Cancelled:
        return "cancelled";
    }
    return {};
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

} // namespace

OnlinePictures::OnlinePictures(Fetcher& fetcher, FileSystem& files, SettingsEnvironment& folders,
                               CalendarClock& clock, std::string statePath)
    : fetcher_(fetcher), files_(files), folders_(folders), clock_(clock),
      statePath_(std::move(statePath)), dayFeed_(kPictureOfTheDayFeed) {}

OnlinePictures::~OnlinePictures() {
    // The cancel comes first so that the join need not wait for a whole download. The join is
    // needed because the thread uses this object's members.
    if (Fetching())
        fetcher_.Cancel();
    thread_.Join();
}

// The picture of the day comes before the feeds, and Poll keeps this order, so it is also fetched
// first. Switched off, the list is empty and nothing can be due.
std::vector<std::string> OnlinePictures::Keys() const {
    std::vector<std::string> keys;
    if (!sources_.enabled)
        return keys;
    if (sources_.pictureOfTheDay)
        keys.push_back(kPictureOfTheDayKey);
    keys.insert(keys.end(), sources_.feeds.begin(), sources_.feeds.end());
    return keys;
}

void OnlinePictures::Configure(const OnlineSources& sources) {
    const bool wasEnabled = sources_.enabled;
    // A fetch under way keeps the copy of the sources it started with; the new ones apply from the
    // next fetch.
    sources_ = sources;
    if (!sources_.enabled) {
        // Only while a fetch is under way: a cancel with none running would end the first fetch
        // after switching on again.
        if (Fetching())
            fetcher_.Cancel();
        // Switching on again therefore starts a new kFirstFetchDelaySeconds for sources that were
        // never fetched.
        seenAt_.clear();
        return;
    }
    // Read only on the first switch-on. From then on state_ in memory is the current one, and
    // Collect writes it out.
    if (!loaded_) {
        loaded_ = true;
        state_ = ReadOnlineState(ReadRememberedLines(files_, statePath_, kOnlineStateHeader));
        // What fetches cut off in earlier runs (a shutdown, a killed process) left half written.
        files_.RemoveLeftovers(Joined(sources_.folder, "picture"));
    }
    const int64_t now = clock_.Seconds();
    const std::vector<std::string> keys = Keys();
    // Sources no longer named are forgotten as first seen, so that adding one again counts anew.
    for (auto it = seenAt_.begin(); it != seenAt_.end();)
        it = std::find(keys.begin(), keys.end(), it->first) == keys.end() ? seenAt_.erase(it)
                                                                          : std::next(it);
    for (const std::string& key : keys)
        seenAt_.emplace(key, now);
    // A wait left over from before the sources were switched off must not delay the new start.
    if (!wasEnabled)
        waitUntil_ = 0;
}

// The time a source was first seen matters only until its first attempt. A key without such a time
// counts from now.
int64_t OnlinePictures::DueOf(const std::string& key, const SourceState& state) const {
    const auto seen = seenAt_.find(key);
    const int64_t now = clock_.Seconds();
    const SourceKind kind =
        key == kPictureOfTheDayKey ? SourceKind::PictureOfTheDay : SourceKind::Feed;
    return NextFetchDue(state, kind, seen == seenAt_.end() ? now : seen->second, now);
}

int64_t OnlinePictures::MillisecondsToDue() const {
    if (!sources_.enabled)
        return kNoWake;
    {
        LockHold hold(lock_);
        if (running_)
            return 1000;
    }
    const int64_t now = clock_.Seconds();
    int64_t due = std::numeric_limits<int64_t>::max();
    for (const std::string& key : Keys()) {
        const auto found = state_.sources.find(key);
        due = std::min(due,
                       DueOf(key, found == state_.sources.end() ? SourceState{} : found->second));
    }
    if (due == std::numeric_limits<int64_t>::max())
        return kNoWake;
    // The wait after a refused, metered or failed start applies to all sources together: with a
    // source due in 10 s and waitUntil_ 300 s away, the result is 300000.
    due = std::max(due, waitUntil_);
    // An overdue source gives 0, not a negative time.
    return std::max<int64_t>(0, due - now) * 1000;
}

bool OnlinePictures::Fetching() const {
    LockHold hold(lock_);
    return running_;
}

void OnlinePictures::Poll(bool allowed, const std::set<std::string>& showing,
                          const std::set<std::string>& favourites) {
    // Comes first so that the due times below are worked out from the results of the last fetch.
    Collect();
    if (!sources_.enabled || thread_.Running())
        return;
    const int64_t now = clock_.Seconds();
    if (now < waitUntil_)
        return;
    std::vector<std::string> due;
    for (const std::string& key : Keys()) {
        const auto found = state_.sources.find(key);
        if (DueOf(key, found == state_.sources.end() ? SourceState{} : found->second) <= now)
            due.push_back(key);
    }
    if (due.empty())
        return;
    // Tested only after something is found due, so a refusal with nothing to fetch sets no wait.
    if (!allowed) {
        waitUntil_ = now + kGuardWaitSeconds;
        return;
    }
    if (!folders_.EnsureFolder(sources_.folder)) {
        // A folder that cannot be made is not the fault of any source, so no failure is counted
        // and only the common wait is set.
        waitUntil_ = now + kRetryFirstSeconds;
        return;
    }
    auto run = std::make_unique<Run>();
    run->sources = sources_;
    run->dayFeed = dayFeed_;
    run->due = std::move(due);
    run->showing = showing;
    run->favourites = favourites;
    run->startedAt = now;
    run->state = state_;
    // Ownership moves to run_ below, so the thread gets a plain pointer. It stays valid because
    // run_ is given up only after the thread reports its end, or when it never started.
    Run* work = run.get();
    {
        LockHold hold(lock_);
        run_ = std::move(run);
        // Set before the thread starts: a quick fetch could otherwise set ended_ first and have it
        // overwritten here.
        running_ = true;
        ended_ = false;
    }
    // The fetch runs without the lock, so Fetching and MillisecondsToDue do not block during a
    // download. Exceptions stop here and become the failed flag, and both flags change together
    // under the lock, whatever the outcome.
    const bool started = thread_.Start([this, work] {
        try {
            Fetch(*work);
        } catch (...) {
            work->failed = true;
        }
        LockHold hold(lock_);
        running_ = false;
        ended_ = true;
    });
    if (!started) {
        LockHold hold(lock_);
        // Nobody will set ended_ for a thread that did not start, so the run is dropped here.
        // state_ is unchanged and the sources stay due after the wait.
        run_.reset();
        running_ = false;
        waitUntil_ = now + kRetryFirstSeconds;
    }
}

// Replaces the address only when it is usable; otherwise the old one stays. A fetch already
// running keeps the address it was given.
bool OnlinePictures::UsePictureOfTheDayFeed(const std::string& feed) {
    if (!IsHttpsAddress(feed))
        return false;
    dayFeed_ = feed;
    return true;
}

void OnlinePictures::Wait() {
    // The join comes before Collect, which returns at once while the thread has not yet reported
    // its end.
    thread_.Join();
    Collect();
}

void OnlinePictures::Collect() {
    std::unique_ptr<Run> run;
    {
        LockHold hold(lock_);
        if (!ended_)
            return;
        // Clearing ended_ and taking the run under one lock makes sure each run is merged only
        // once. The join follows outside the lock.
        ended_ = false;
        run = std::move(run_);
    }
    thread_.Join();
    if (!run)
        return;
    if (run->metered)
        waitUntil_ = clock_.Seconds() + kMeteredWaitSeconds;
    // Sources the failed fetch did not reach are still due, so without this wait the next Poll
    // would start again at once.
    if (run->failed)
        waitUntil_ = clock_.Seconds() + kRetryFirstSeconds;
    // Sources that were not due keep their entry in state_. A due one that was never reached has
    // its old entry in the run's copy, or none, and so does not change either.
    for (const std::string& key : run->due) {
        const auto found = run->state.sources.find(key);
        if (found != run->state.sources.end())
            state_.sources[key] = found->second;
    }
    // Taken over whole, since the run began with a copy of the ledger and then added to it, marked
    // entries and trimmed it.
    state_.ledger = run->state.ledger;
    finished_.insert(finished_.end(), run->finished.begin(), run->finished.end());
    WriteRememberedLines(files_, statePath_, kOnlineStateHeader, OnlineStateLines(state_));
}

// Hands out each finished path once: the swap leaves finished_ empty for the next fetch.
std::vector<std::string> OnlinePictures::TakeFinished() {
    Collect();
    std::vector<std::string> finished;
    finished.swap(finished_);
    return finished;
}

std::string OnlinePictures::Result(const std::string& key) {
    const auto found = state_.sources.find(key);
    return ResultText(found == state_.sources.end() ? SourceState{} : found->second,
                      key == kPictureOfTheDayKey ? "the picture of the day" : "the feed",
                      clock_.Seconds());
}

void OnlinePictures::Fetch(Run& run) {
    // Nothing is fetched, and no source's state changes, on a metered connection.
    if (fetcher_.Metered()) {
        run.metered = true;
        // With due empty, Collect merges no source, so they all stay due and try again after
        // kMeteredWaitSeconds.
        run.due.clear();
        return;
    }
    for (const std::string& key : run.due) {
        if (run.cancelled)
            break;
        // The index creates an empty state for a source that has none yet, and FetchSource updates
        // it in place.
        FetchSource(run, key, run.state.sources[key]);
    }
    // A cancelled run leaves the quota for the next one, so that switching off or closing is not
    // held up by deleting files.
    if (!run.cancelled)
        ApplyQuota(run);
}

void OnlinePictures::FetchSource(Run& run, const std::string& key, SourceState& state) {
    // One time for the whole source: it goes into the day's address, the ledger entries and the
    // state, however long the downloads take.
    const int64_t now = clock_.Seconds();
    const bool day = key == kPictureOfTheDayKey;
    std::vector<OnlineItem> items;
    std::string failure;
    const FetchResult result =
        fetcher_.Fetch(day ? PictureOfTheDayAddress(now, run.dayFeed) : key, kFeedBytesMax);
    // Returns before the state is touched, so a cancel counts neither as an attempt nor as a
    // failure.
    if (result.outcome == FetchResult::Outcome::Cancelled) {
        run.cancelled = true;
        return;
    }
    if (result.outcome != FetchResult::Outcome::Done) {
        failure = Reason(result);
    } else if (day) {
        OnlineItem item;
        if (ParsePictureOfTheDay(result.body, item, failure))
            items.push_back(std::move(item));
    } else {
        PictureFeed feed;
        if (ParsePictureFeed(result.body, feed, failure)) {
            items = std::move(feed.pictures);
            // Changed only by a feed that could be read; after a bad answer the earlier ttl stays.
            state.ttlMinutes = feed.ttlMinutes;
        }
    }
    int32_t fetched = 0;
    bool known = false;
    for (const OnlineItem& item : items) {
        // Only new pictures count towards the limit. Known ones are passed over, so a feed with a
        // long backlog is worked off over several fetches.
        if (run.cancelled || static_cast<size_t>(fetched) >= kPicturesPerFetch)
            break;
        // Fetched before (also when removed since): the ledger knows it under either extension.
        if (run.state.Find(FetchedName(item.address, PictureFormatId::Jpeg)) ||
            run.state.Find(FetchedName(item.address, PictureFormatId::Png))) {
            known = true;
            continue;
        }
        const std::string reason = FetchPicture(run, item, now);
        if (reason.empty())
            ++fetched;
        else
            failure = reason;
    }
    // Cancelled with nothing stored, the source stays due. With at least one picture stored, the
    // fetch is recorded below as a success.
    if (run.cancelled && fetched == 0)
        return;
    state.lastAttempt = now;
    // One stored or already known picture is enough for success, even if others failed: one known
    // and one damaged reads as "no new pictures". A list that was read without error but names
    // nothing new or old is a success as well.
    if (fetched > 0 || known || (failure.empty() && result.outcome == FetchResult::Outcome::Done)) {
        state.lastSuccess = now;
        state.failures = 0;
        state.fetched = fetched;
        state.failure.clear();
    } else {
        // lastSuccess and fetched keep their old values, while the rising count lengthens the
        // delay that RetryDelay gives.
        ++state.failures;
        state.failure = failure.empty() ? "no picture" : failure;
    }
}

std::string OnlinePictures::FetchPicture(Run& run, const OnlineItem& item, int64_t now) {
    try {
        // The format is unknown until the bytes have arrived, so the .jpg name serves only to
        // place the scratch file in the right folder.
        const std::string probe =
            Joined(run.sources.folder, FetchedName(item.address, PictureFormatId::Jpeg));
        std::unique_ptr<OutputFile> scratch = files_.CreateScratch(probe);
        CountedOutput counted(*scratch);
        const FetchResult result = fetcher_.FetchInto(item.address, kPictureBytesMax, counted);
        if (result.outcome == FetchResult::Outcome::Cancelled) {
            // The flag, not the returned text, is what ends the loops in FetchSource and Fetch.
            run.cancelled = true;
            return "cancelled";
        }
        if (result.outcome != FetchResult::Outcome::Done)
            return Reason(result);
        WrittenInput written(*scratch, counted.Size());
        PictureFormatId format = PictureFormatId::Jpeg;
        // The whole picture is checked in the scratch file, before a file under the final name is
        // even begun.
        const std::string problem = CheckFetchedPicture(written, format);
        if (!problem.empty())
            return problem;
        const std::string name = FetchedName(item.address, format);
        const std::string path = Joined(run.sources.folder, name);
        // The checked bytes go to the picture's own name, which appears only when complete.
        std::unique_ptr<OutputFile> target = files_.CreateReplacing(path);
        std::vector<uint8_t> piece(1 << 20);
        // The check has moved the read position, so the copy must start over.
        written.Rewind();
        for (uint64_t offset = 0; offset < counted.Size();) {
            const size_t got = written.Read(piece.data(), piece.size());
            // An early 0 means the scratch file could not be read back. Leaving here skips Commit,
            // so no partial picture is put in place.
            if (got == 0)
                return "the picture could not be kept";
            target->WriteAt(offset, piece.data(), got);
            offset += got;
        }
        target->Commit();
        // The picture counts without its record too: a record that cannot be written costs
        // only the credit.
        try {
            const std::string record = WriteSideRecord(item.credit);
            std::unique_ptr<OutputFile> side = files_.CreateReplacing(SideRecordPath(path));
            side->WriteAt(0, record.data(), record.size());
            side->Commit();
        } catch (const std::exception&) {
            // Shown without its credit: nothing to tell the user, the picture is there.
        }
        // Entered only after Commit, so a picture that failed is not known and is tried again when
        // the source next names it. The size is that of the picture alone, which is what the quota
        // adds up.
        run.state.ledger.push_back({name, counted.Size(), now, false});
        run.finished.push_back(path);
        return {};
    } catch (const std::exception&) {
        // Errors such as a full disk concern this one picture: they become its reason, and
        // FetchSource goes on with the next item.
        return "the picture could not be kept";
    }
}

void OnlinePictures::ApplyQuota(Run& run) {
    std::vector<FetchedPicture> pictures;
    for (const LedgerEntry& entry : run.state.ledger)
        if (!entry.removed)
            pictures.push_back(
                {Joined(run.sources.folder, entry.name), entry.bytes, entry.fetchedAt});
    for (const std::string& path :
         OverQuota(pictures, run.sources.quotaBytes, run.showing, run.favourites)) {
        // The ledger holds bare names, so the folder put in front by Joined is taken off again.
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        // A picture the user removed is gone as well as one removed here.
        files_.Remove(path);
        files_.Remove(SideRecordPath(path));
        if (LedgerEntry* entry = run.state.Find(name))
            entry->removed = true;
    }
    // The oldest removed entries go first once the ledger is full.
    size_t excess = run.state.ledger.size() > kLedgerMax ? run.state.ledger.size() - kLedgerMax : 0;
    // Entries are appended as pictures arrive, so the walk from the front meets the oldest first.
    // Those of pictures still stored are passed over: with 3 too many and only 2 marked as
    // removed, the ledger stays 1 above the limit.
    for (auto it = run.state.ledger.begin(); excess > 0 && it != run.state.ledger.end();) {
        if (it->removed) {
            // Once erased, a picture is no longer known and would be fetched again if a source
            // still names it.
            it = run.state.ledger.erase(it);
            --excess;
        } else {
            ++it;
        }
    }
}

} // namespace wv
