// Fuzzes the picture feed reader: any document either fails with a reason and no pictures, or
// gives at most kFeedPicturesMax pictures, each with an https address and cleaned texts.
#include "fuzz_check.h"
#include "picture_feed.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    wv::PictureFeed feed;
    std::string reason;
    if (!wv::ParsePictureFeed(document, feed, reason)) {
        FUZZ_CHECK(!reason.empty());
        FUZZ_CHECK(feed.pictures.empty() && feed.ttlMinutes == 0);
        return 0;
    }
    FUZZ_CHECK(feed.pictures.size() <= wv::kFeedPicturesMax);
    FUZZ_CHECK(feed.ttlMinutes >= 0);
    for (const wv::OnlineItem& item : feed.pictures) {
        FUZZ_CHECK(wv::IsHttpsAddress(item.address));
        FUZZ_CHECK(item.credit.page.empty() || wv::IsHttpsAddress(item.credit.page));
        for (const std::string* text :
             {&item.credit.title, &item.credit.author, &item.credit.licence})
            FUZZ_CHECK(text->size() <= wv::kFeedTextMax && text->find('\n') == std::string::npos);
    }
    return 0;
}
