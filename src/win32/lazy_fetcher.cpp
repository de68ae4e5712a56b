/*
 * Forwards fetches and metered queries to one WinHttpFetcher, made on first use and kept until
 * destruction.
 */
#include "lazy_fetcher.h"

namespace wv {

// The lock is released on return, before the caller fetches, so Cancel need not wait for a running
// fetch.
WinHttpFetcher& LazyFetcher::Made() {
    LockHold hold(lock_);
    if (!fetcher_) {
        fetcher_ = std::make_unique<WinHttpFetcher>(deadlineMs_);
        if (cancelled_)
            fetcher_->Cancel();
    }
    return *fetcher_;
}

FetchResult LazyFetcher::Fetch(const std::string& url, uint64_t maxBytes) {
    return Made().Fetch(url, maxBytes);
}

FetchResult LazyFetcher::FetchInto(const std::string& url, uint64_t maxBytes, OutputFile& file) {
    return Made().FetchInto(url, maxBytes, file);
}

bool LazyFetcher::Metered() { return Made().Metered(); }

// Sharing Made's lock means a Cancel racing the creation either finds the fetcher or leaves the
// flag for Made.
void LazyFetcher::Cancel() {
    LockHold hold(lock_);
    if (fetcher_)
        fetcher_->Cancel();
    else
        cancelled_ = true;
}

} // namespace wv
