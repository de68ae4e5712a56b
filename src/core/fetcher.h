#pragma once
// Fetching from the network: all the online pictures know of it. The program's fetcher speaks
// https only; the core's tests use a fake.
#include <cstdint>
#include <string>

namespace wv {

class OutputFile;

struct FetchResult {
    enum class Outcome {
        Done,        // the whole body was received with status 200
        Unreachable, // no connection, name not found, TLS failure, cut connection, too slow
        NotSecure,   // the address or a redirect is not https
        TooLarge,    // the body is longer than the cap
        HttpStatus,  // the server answered with a status other than 200
        Cancelled,   // Cancel() was called
    };
    Outcome outcome = Outcome::Unreachable;
    int status = 0;     // the HTTP status, where the server answered
    std::string reason; // a short English text for the options, e.g. "HTTP 404"
    std::string body;   // Fetch only: the body, when Done
};

class Fetcher {
public:
    virtual ~Fetcher() = default;
    // Fetches url (https only, redirects followed while they stay https) into memory, at most
    // maxBytes. Blocks: called on a worker thread, never on the GUI thread.
    virtual FetchResult Fetch(const std::string& url, uint64_t maxBytes) = 0;
    // As Fetch, into file, which is left uncommitted: the caller checks what arrived and commits.
    virtual FetchResult FetchInto(const std::string& url, uint64_t maxBytes, OutputFile& file) = 0;
    // True when the system says the connection is metered (it costs by the byte, or is near or
    // over its limit); false where it cannot tell.
    virtual bool Metered() = 0;
    // Makes a fetch running on another thread end soon with Cancelled. Safe from any thread.
    virtual void Cancel() = 0;
};

} // namespace wv
