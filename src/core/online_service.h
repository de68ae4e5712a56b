#pragma once
// The online pictures' service: fetches the sources that are due on a thread of its own into
// their folder, where the next change finds them as in any folder of the list, and tells the
// controller when it next needs waking.
#include "fetcher.h"
#include "online_item.h"
#include "online_state.h"
#include "platform.h"
#include "settings.h"
#include "threads.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wv {

// The calendar's time, which the online pictures' days and "2 h ago" are counted in.
class CalendarClock {
public:
    virtual ~CalendarClock() = default;
    // Seconds since 1970 (UTC). Asked from the fetch's thread as well as the caller's.
    virtual int64_t Seconds() = 0;
};

// What the settings ask of the online pictures.
struct OnlineSources {
    bool enabled = false;
    bool pictureOfTheDay = false;
    std::vector<std::string> feeds;
    std::string folder;
    uint64_t quotaBytes = 0;

    bool operator==(const OnlineSources&) const = default;
};

// The sources settings name: none unless OnlinePictures is on and there is a folder.
OnlineSources OnlineSourcesOf(const Settings& settings);

// The most new pictures one fetch of a feed brings.
constexpr size_t kPicturesPerFetch = 10;
// How long the service waits before it asks the guards again after they said no.
constexpr int64_t kGuardWaitSeconds = 60;

class OnlinePictures {
public:
    // Everything given must outlive the service. statePath is where it remembers (online.txt in
    // the program's data folder; "" remembers nothing). folders makes the pictures' folder.
    OnlinePictures(Fetcher& fetcher, FileSystem& files, SettingsEnvironment& folders,
                   CalendarClock& clock, std::string statePath);
    // Cancels a fetch under way and waits for its thread.
    ~OnlinePictures();
    OnlinePictures(const OnlinePictures&) = delete;
    OnlinePictures& operator=(const OnlinePictures&) = delete;

    // Takes the sources to fetch (at start, and when the options are confirmed). The first call
    // that switches them on reads what was remembered and removes the new files that fetches cut
    // off in earlier runs left in the folder. A source that was never fetched is due
    // kFirstFetchDelaySeconds after it is first seen here (switched on, added, or at start);
    // switching the whole off cancels a fetch under way. Nothing touches the network here.
    void Configure(const OnlineSources& sources);
    // Milliseconds until Poll has something to do: a source due (0 when one is due now), a fetch
    // under way to be collected (each second), or kNoWake (-1) while nothing is switched on.
    int64_t MillisecondsToDue() const;
    // Collects a fetch that has ended, and starts one of the sources due when allowed (the
    // guards let it): on its own thread, which first asks the fetcher whether the connection is
    // metered (then it waits kMeteredWaitSeconds). Not allowed, it asks again after
    // kGuardWaitSeconds. showing and favourites are the pictures the quota keeps.
    void Poll(bool allowed, const std::set<std::string>& showing,
              const std::set<std::string>& favourites);
    // Takes the picture of the day from feed (an https address, to which the day's date is added)
    // instead of Wikimedia's, for the fetches that start from now on; for tests against a server
    // of their own. False, and Wikimedia's feed kept, when feed is not https.
    bool UsePictureOfTheDayFeed(const std::string& feed);
    // Waits for a fetch under way to end, and collects it.
    void Wait();
    // True while a fetch runs on its thread.
    bool Fetching() const;
    // The pictures fetched since the last call, as paths in the folder.
    std::vector<std::string> TakeFinished();
    // The source's last result (ResultText); key is a feed's address or kPictureOfTheDayKey.
    std::string Result(const std::string& key);

private:
    struct Run;
    void Collect();
    void Fetch(Run& run);
    // Fetches one source of run into the folder, updating its state.
    void FetchSource(Run& run, const std::string& key, SourceState& state);
    // Fetches one picture; "" when it is in the folder now, else the reason it is not.
    std::string FetchPicture(Run& run, const OnlineItem& item, int64_t now);
    void ApplyQuota(Run& run);
    // The due time of each source, from the state and when it was first seen.
    int64_t DueOf(const std::string& key, const SourceState& state) const;
    std::vector<std::string> Keys() const;

    Fetcher& fetcher_;
    FileSystem& files_;
    SettingsEnvironment& folders_;
    CalendarClock& clock_;
    const std::string statePath_;
    OnlineSources sources_;
    std::string dayFeed_;
    bool loaded_ = false;
    OnlineState state_;
    // When each source was first seen by Configure, for its first fetch.
    std::map<std::string, int64_t> seenAt_;
    // No new fetch before this time (the guards or a metered connection said no).
    int64_t waitUntil_ = 0;
    std::vector<std::string> finished_;

    mutable Lock lock_;
    Thread thread_;
    bool running_ = false;
    bool ended_ = false;
    std::unique_ptr<Run> run_;
};

} // namespace wv
