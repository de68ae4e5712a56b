#pragma once
// A Fetcher that answers from a table of addresses, as a server would, without a network.
#include "fetcher.h"
#include "files.h"
#include "threads.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wv {

class FakeFetcher : public Fetcher {
public:
    struct Answer {
        FetchResult::Outcome outcome = FetchResult::Outcome::Done;
        int status = 200;
        std::string reason;
        std::string body;
    };

    // What an address answers; an address not in the table is unreachable.
    void Serve(const std::string& address, std::string body) {
        LockHold hold(lock_);
        answers_[address] = {FetchResult::Outcome::Done, 200, "", std::move(body)};
    }
    void Fail(const std::string& address, FetchResult::Outcome outcome, int status,
              std::string reason) {
        LockHold hold(lock_);
        answers_[address] = {outcome, status, std::move(reason), ""};
    }
    void SetMetered(bool on) {
        LockHold hold(lock_);
        metered_ = on;
    }
    // Every address asked for, in order.
    std::vector<std::string> Requests() {
        LockHold hold(lock_);
        return requests_;
    }
    int MeteredQuestions() {
        LockHold hold(lock_);
        return meteredQuestions_;
    }

    FetchResult Fetch(const std::string& url, uint64_t maxBytes) override {
        FetchResult result = Respond(url, maxBytes);
        if (result.outcome != FetchResult::Outcome::Done)
            result.body.clear();
        return result;
    }
    FetchResult FetchInto(const std::string& url, uint64_t maxBytes, OutputFile& file) override {
        FetchResult result = Respond(url, maxBytes);
        if (result.outcome == FetchResult::Outcome::Done && !result.body.empty())
            file.WriteAt(0, result.body.data(), result.body.size());
        result.body.clear();
        return result;
    }
    bool Metered() override {
        LockHold hold(lock_);
        ++meteredQuestions_;
        return metered_;
    }
    void Cancel() override {}

private:
    FetchResult Respond(const std::string& url, uint64_t maxBytes) {
        LockHold hold(lock_);
        requests_.push_back(url);
        FetchResult result;
        const auto found = answers_.find(url);
        if (found == answers_.end()) {
            result.outcome = FetchResult::Outcome::Unreachable;
            result.reason = "name not found";
            return result;
        }
        result.outcome = found->second.outcome;
        result.status = found->second.status;
        result.reason = found->second.reason;
        result.body = found->second.body;
        if (result.outcome == FetchResult::Outcome::Done && result.body.size() > maxBytes) {
            result.outcome = FetchResult::Outcome::TooLarge;
            result.reason = "too large";
        }
        return result;
    }

    Lock lock_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    bool metered_ = false;
    int meteredQuestions_ = 0;
};

} // namespace wv
