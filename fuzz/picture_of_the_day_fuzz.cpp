// Fuzzes the reader of the picture of the day's JSON document: it fails with a reason and an
// empty item, or gives an https picture whose credit a side record keeps as it is.
#include "fuzz_check.h"
#include "picture_of_the_day.h"
#include "side_record.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    wv::OnlineItem item;
    std::string reason;
    if (!wv::ParsePictureOfTheDay(document, item, reason)) {
        FUZZ_CHECK(!reason.empty());
        FUZZ_CHECK(item.address.empty() && item.credit == wv::PictureCredit{});
        return 0;
    }
    FUZZ_CHECK(wv::IsHttpsAddress(item.address));
    FUZZ_CHECK(item.credit.page.empty() || wv::IsHttpsAddress(item.credit.page));
    // What is read of the document survives its side record unchanged.
    wv::PictureCredit read;
    if (wv::ReadSideRecord(wv::WriteSideRecord(item.credit), read))
        FUZZ_CHECK(read == item.credit);
    else
        FUZZ_CHECK(item.credit == wv::PictureCredit{});
    return 0;
}
