#pragma once
// The rules of the online pictures that need no network: when each source is fetched again,
// what is accepted of what arrives, what a fetched picture is called, what the quota removes, and
// how a source's last result reads.
#include "files.h"
#include "picture_format.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wv {

// Caps on what a fetch may bring.
constexpr uint64_t kFeedBytesMax = 2 * 1024 * 1024;
constexpr uint64_t kPictureBytesMax = 64 * 1024 * 1024;
constexpr uint64_t kPicturePixelsMax = 100'000'000;

// ------------------------------------------------------------------------------ timing
// Times are calendar seconds (UTC); 0 means never.
enum class SourceKind { PictureOfTheDay, Feed };

// What is remembered of one source between fetches and runs.
struct SourceState {
    int64_t lastAttempt = 0;
    int64_t lastSuccess = 0;
    // Failed fetches in a row since the last success.
    int32_t failures = 0;
    // The feed's own <ttl>, in minutes; 0 when it gives none.
    int32_t ttlMinutes = 0;
    // The last result: pictures fetched by the last success, or the failure's reason.
    int32_t fetched = 0;
    std::string failure;

    bool operator==(const SourceState&) const = default;
};

// A source never fetched is fetched this long after it is switched on, added, or found at start.
constexpr int64_t kFirstFetchDelaySeconds = 30;
// A feed is fetched again no sooner than this after a success (longer when its ttl says so).
constexpr int64_t kFeedIntervalSeconds = 3 * 3600;
// The first retry after a failure; each further failure doubles it, up to a day.
constexpr int64_t kRetryFirstSeconds = 5 * 60;
constexpr int64_t kRetryLongestSeconds = 24 * 3600;
// A fetch that is due on a metered connection waits this long before it asks again.
constexpr int64_t kMeteredWaitSeconds = 3600;

// When the source is next due. Never fetched: kFirstFetchDelaySeconds after since (when it was
// switched on or added, or the start). After a success: the picture of the day at the first
// midnight (UTC) after it, when the next day's picture is there; a feed kFeedIntervalSeconds
// after it, or its ttl when that is longer. After failures: the retry delay after the last
// attempt. A time recorded in the future (the clock was set back) counts as now.
int64_t NextFetchDue(const SourceState& state, SourceKind kind, int64_t since, int64_t now);

// The delay before the retry after the given number of failures in a row (at least 1):
// kRetryFirstSeconds doubled for each failure after the first, at most kRetryLongestSeconds.
int64_t RetryDelay(int32_t failures);

// The source's last result for the options, e.g. "fetched 3 pictures, 2 h ago" or
// "could not reach the feed: HTTP 404, 5 min ago"; "not fetched yet" before the first attempt.
// what names the source in a failure ("the feed", "the picture of the day").
std::string ResultText(const SourceState& state, const std::string& what, int64_t now);

// How long ago seconds were: "just now", "N min ago", "N h ago", "N days ago" (1 day).
std::string AgoText(int64_t seconds);

// ---------------------------------------------------------------------- what arrives
// The format of a fetched file by its first bytes: JPEG or PNG; none for anything else,
// whatever its name or the server's content type.
std::optional<PictureFormatId> FetchedFormat(const uint8_t* head, size_t size);

// Checks a fetched picture before it is committed: JPEG or PNG by its content, at most
// kPicturePixelsMax by its header, and decoded whole by the program's own decoder. Returns ""
// when it passes, else the reason ("not a JPEG or PNG picture", "the picture is too large",
// "the picture is damaged"). Throws nothing.
std::string CheckFetchedPicture(InputFile& file, PictureFormatId& format);

// The file name of the picture fetched from address: 16 hexadecimal digits of a 64-bit hash of
// the address, and the format's extension (".jpg", ".png"). Never anything the server sent.
std::string FetchedName(const std::string& address, PictureFormatId format);

// ----------------------------------------------------------------------------- quota
struct FetchedPicture {
    std::string path;
    uint64_t bytes = 0;
    // When it was fetched (calendar seconds); the oldest go first.
    int64_t fetchedAt = 0;
};

// The pictures to remove, oldest first, until those that stay take at most quotaBytes; a
// picture showing now or among the favourites stays whatever its age (then the rest may stay
// above the quota). Paths are compared ignoring (ASCII) case, as Windows does.
std::vector<std::string> OverQuota(std::vector<FetchedPicture> pictures, uint64_t quotaBytes,
                                   const std::set<std::string>& showing,
                                   const std::set<std::string>& favourites);

} // namespace wv
