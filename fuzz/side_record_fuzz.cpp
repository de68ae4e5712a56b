// Fuzzes the readers of what the online pictures keep on disk: the side record beside a picture
// and the remembered state (online.txt). Whatever a damaged file holds, what is read is what the
// writer would write, and writing it and reading it again gives the same.
#include "fuzz_check.h"
#include "online_state.h"
#include "side_record.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    wv::PictureCredit credit;
    if (wv::ReadSideRecord(text, credit)) {
        FUZZ_CHECK(credit.page.empty() || wv::IsHttpsAddress(credit.page));
        wv::PictureCredit again;
        const std::string written = wv::WriteSideRecord(credit);
        FUZZ_CHECK(written.size() <= wv::kSideRecordMax);
        if (wv::ReadSideRecord(written, again))
            FUZZ_CHECK(again == credit);
        else
            FUZZ_CHECK(credit == wv::PictureCredit{});
    } else {
        FUZZ_CHECK(credit == wv::PictureCredit{});
    }

    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const wv::OnlineState state = wv::ReadOnlineState(lines);
    FUZZ_CHECK(state.ledger.size() <= wv::kLedgerMax);
    FUZZ_CHECK(wv::ReadOnlineState(wv::OnlineStateLines(state)) == state);
    return 0;
}
