/*
 * Decides without any network access when a source is due, whether a downloaded file is kept and
 * under what name, and which stored pictures must go. The timing functions work only on the state
 * and times passed in, so the caller supplies the clock. A downloaded picture first passes the
 * content check, which also reports its format, and that format then selects the extension of its
 * name. The quota rule only lists paths and leaves the deleting to its caller.
 */
#include "online_rules.h"

#include "error.h"
#include "file_util.h"
#include "jpeg_decoder.h"
#include "picture_shape.h"
#include "png_decoder.h"

#include <algorithm>
#include <cstdio>

namespace wv {

int64_t RetryDelay(int32_t failures) {
    int64_t delay = kRetryFirstSeconds;
    // The loop stops once the cap is passed, so a huge failure count cannot overflow: 1 failure
    // gives 300 s, 2 give 600, 9 give 76800, and 10 reach 153600, which is cut to 86400.
    for (int32_t i = 1; i < failures && delay < kRetryLongestSeconds; ++i)
        delay *= 2;
    return std::min(delay, kRetryLongestSeconds);
}

int64_t NextFetchDue(const SourceState& state, SourceKind kind, int64_t since, int64_t now) {
    if (state.lastAttempt == 0)
        return std::min(since, now) + kFirstFetchDelaySeconds;
    // Without the limit to now, a clock set back by a month would hold the source up for that
    // month.
    const int64_t attempt = std::min(state.lastAttempt, now);
    if (state.failures > 0)
        return attempt + RetryDelay(state.failures);
    const int64_t success = std::min(state.lastSuccess, now);
    if (kind == SourceKind::PictureOfTheDay) {
        constexpr int64_t kDay = 24 * 3600;
        // Floor division: the midnight after success, also for times before 1970.
        const int64_t day = success >= 0 ? success / kDay : (success - kDay + 1) / kDay;
        // A success at 100000 lies in day 1 and gives 172800; one at -1 lies in day -1 and gives
        // 0.
        return (day + 1) * kDay;
    }
    return success + std::max<int64_t>(kFeedIntervalSeconds, int64_t{state.ttlMinutes} * 60);
}

std::string AgoText(int64_t seconds) {
    char text[48];
    // Negative spans, from a clock set back, end here too.
    if (seconds < 60)
        return "just now";
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld min ago", static_cast<long long>(seconds / 60));
    else if (seconds < 2 * 24 * 3600)
        std::snprintf(text, sizeof text, "%lld h ago", static_cast<long long>(seconds / 3600));
    else
        std::snprintf(text, sizeof text, "%lld days ago", static_cast<long long>(seconds / 86400));
    return text;
}

std::string ResultText(const SourceState& state, const std::string& what, int64_t now) {
    if (state.lastAttempt == 0)
        return "not fetched yet";
    const std::string ago = AgoText(now - state.lastAttempt);
    // Failures are tested first because fetched still holds the count of the last success while a
    // source is failing.
    if (state.failures > 0)
        return "could not reach " + what + ": " + state.failure + ", " + ago;
    if (state.fetched == 0)
        return "no new pictures, " + ago;
    return "fetched " + std::to_string(state.fetched) +
           (state.fetched == 1 ? " picture, " : " pictures, ") + ago;
}

std::optional<PictureFormatId> FetchedFormat(const uint8_t* head, size_t size) {
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return PictureFormatId::Jpeg;
    if (LooksLikePng(head, size))
        return PictureFormatId::Png;
    return std::nullopt;
}

namespace {

// Takes every row and keeps nothing: the decoder runs through the whole picture, at the least
// size it can decode cheaply.
class DiscardingSink : public ImageSink {
public:
    void LeastUsefulSize(uint32_t& width, uint32_t& height) override { width = height = 1; }
    void Begin(const ImageFormat&) override {}
    void Row(uint32_t, const uint8_t*) override { ++rows; }
    uint64_t rows = 0;
};

} // namespace

std::string CheckFetchedPicture(InputFile& file, PictureFormatId& format) {
    try {
        file.Rewind();
        // The start of the file serves twice: it identifies the format, and it is handed to the
        // JPEG decoder as the part already read.
        const std::vector<uint8_t> head = ReadFileStart(file, 64 * 1024);
        const auto found = FetchedFormat(head.data(), head.size());
        if (!found)
            return "not a JPEG or PNG picture";
        // Set as soon as the format is known, so it may have changed even when a later check
        // refuses the picture.
        format = *found;
        file.Rewind();
        const auto extent = UprightSizeOf(file);
        if (!extent || extent->width == 0 || extent->height == 0)
            return "the picture is damaged";
        // Checked before decoding, so an oversized picture costs no decoding time. The product is
        // taken in 64 bits: 70000 x 70000 would wrap in 32.
        if (uint64_t{extent->width} * extent->height > kPicturePixelsMax)
            return "the picture is too large";
        DiscardingSink sink;
        if (format == PictureFormatId::Jpeg) {
            // The JPEG decoder gets head separately and continues from the file, so the file must
            // stand just behind head. The PNG decoder reads from the very beginning instead.
            file.Seek(head.size());
            DecodeJpeg(head, file, true, sink);
        } else {
            file.Rewind();
            DecodePng(file, 0, sink);
        }
        // A decoder that returns normally without delivering a row has produced no picture.
        if (sink.rows == 0)
            return "the picture is damaged";
        return {};
    } catch (...) {
        // Whatever the reading or decoding throws becomes a refusal, so the caller deals only with
        // the returned text.
        return "the picture is damaged";
    }
}

std::string FetchedName(const std::string& address, PictureFormatId format) {
    // FNV-1a, 64 bits: the same name for the same address in every run and build.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : address) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx%s", static_cast<unsigned long long>(hash),
                  format == PictureFormatId::Png ? ".png" : ".jpg");
    return name;
}

namespace {

std::string Folded(std::string path) {
    // Only A to Z change; the bytes of UTF-8 characters outside ASCII stay as they are.
    for (char& c : path)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return path;
}

} // namespace

std::vector<std::string> OverQuota(std::vector<FetchedPicture> pictures, uint64_t quotaBytes,
                                   const std::set<std::string>& showing,
                                   const std::set<std::string>& favourites) {
    std::set<std::string> kept;
    for (const std::string& path : showing)
        kept.insert(Folded(path));
    for (const std::string& path : favourites)
        kept.insert(Folded(path));
    uint64_t total = 0;
    // Kept pictures count towards the total as well, so they use up room that the others then
    // lose.
    for (const FetchedPicture& picture : pictures)
        total += picture.bytes;
    // Pictures fetched at the same second keep the order in which they were passed in.
    std::stable_sort(
        pictures.begin(), pictures.end(),
        [](const FetchedPicture& a, const FetchedPicture& b) { return a.fetchedAt < b.fetchedAt; });
    std::vector<std::string> removed;
    for (const FetchedPicture& picture : pictures) {
        // Stops at the first total that fits: three pictures of 4 bytes with a quota of 10 lose
        // only the oldest, leaving 8.
        if (total <= quotaBytes)
            break;
        if (kept.count(Folded(picture.path)) != 0)
            continue;
        removed.push_back(picture.path);
        total -= picture.bytes;
    }
    return removed;
}

} // namespace wv
