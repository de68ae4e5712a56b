#pragma once
// A Fetcher that makes the program's WinHttpFetcher only when first asked to fetch (or whether
// the connection is metered), so that a program whose online pictures stay off never loads
// WinHTTP, reads no proxy settings and holds no session.
#include "fetcher.h"
#include "threads.h"
#include "winhttp_fetcher.h"

#include <memory>

namespace wv {

class LazyFetcher : public Fetcher {
public:
    // deadlineMs is given to the WinHttpFetcher when it is made.
    explicit LazyFetcher(DWORD deadlineMs = WinHttpFetcher::kDefaultDeadlineMs)
        : deadlineMs_(deadlineMs) {}
    FetchResult Fetch(const std::string& url, uint64_t maxBytes) override;
    FetchResult FetchInto(const std::string& url, uint64_t maxBytes, OutputFile& file) override;
    bool Metered() override;
    // As WinHttpFetcher's; one that comes before the fetcher is made is handed to it when it is,
    // so that the first fetch ends at once.
    void Cancel() override;

private:
    WinHttpFetcher& Made();

    const DWORD deadlineMs_;
    Lock lock_;
    std::unique_ptr<WinHttpFetcher> fetcher_;
    bool cancelled_ = false; // Cancel came before fetcher_ was made
};

} // namespace wv
