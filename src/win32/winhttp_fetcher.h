#pragma once
// The program's Fetcher: WinHTTP, https only, with the system's proxy and TLS 1.2 or later.
#include "fetcher.h"
#include "handles.h"
#include "threads.h"

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wv {

// An open WinHTTP handle (session, connection or request), closed with WinHttpCloseHandle.
struct CloseInternetHandle {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = UniqueHandle<HINTERNET, CloseInternetHandle>;

class WinHttpFetcher : public Fetcher {
public:
    // Long enough for the largest picture over a slow line; a fetch that goes on longer is cut.
    static constexpr DWORD kDefaultDeadlineMs = 15 * 60 * 1000;

    // How the proxy is found: by the system, as Windows 8.1 and later find it for every program
    // (WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY), or from the user's Internet Explorer settings, which
    // is what Windows 7 has (its WinHTTP knows only a machine-wide setting of its own).
    enum class ProxyLookup { System, UserSettings };
    // System from Windows 8.1 on (the version Windows really is), else UserSettings.
    static ProxyLookup ProxyLookupOfThisWindows();

    // deadlineMs bounds each fetch from its start to its last byte, redirects included, so that a
    // server that trickles its answer cannot hold the fetch for ever; WinHTTP's own timeouts
    // (never longer than the deadline) end a connection that stalls. The proxy settings are read
    // here, once. Makes no connection: a session that cannot be opened, or a system that cannot
    // be made to use TLS 1.2, makes each fetch end with Unreachable and the reason.
    explicit WinHttpFetcher(DWORD deadlineMs = kDefaultDeadlineMs,
                            ProxyLookup proxyLookup = ProxyLookupOfThisWindows());
    ~WinHttpFetcher() override;
    WinHttpFetcher(const WinHttpFetcher&) = delete;
    WinHttpFetcher& operator=(const WinHttpFetcher&) = delete;

    FetchResult Fetch(const std::string& url, uint64_t maxBytes) override;
    FetchResult FetchInto(const std::string& url, uint64_t maxBytes, OutputFile& file) override;
    // Asks INetworkCostManager (Windows 8 and later); false where it is missing or fails.
    bool Metered() override;
    // Ends every fetch running now with Cancelled. When none is running, the next one to start
    // ends so at once instead: a caller that asks between two fetches of its own (the service
    // switched off while its thread goes on to the next address) still stops its thread. Any
    // fetch after that one runs as usual, so that online pictures switched on again fetch.
    void Cancel() override;

    // The user agent sent with every request: "Wallvane/<major.minor.patch>".
    static std::wstring UserAgent();

private:
    // Receives each piece of the body in order; throws to end the fetch.
    using BodySink = std::function<void(const char* data, size_t size)>;
    FetchResult Run(const std::string& url, uint64_t maxBytes, const BodySink& sink);

    DWORD deadlineMs_;
    InternetHandle session_;
    std::string sessionProblem_; // why session_ is null, or why it cannot be used
    // Windows 7's Internet Explorer setting of a proxy script (empty: detect it), looked up for
    // each request where the user has one or asks for detection.
    std::wstring autoConfigUrl_;
    InternetHandle proxyLookup_; // a synchronous session for the proxy script, where there is one
    // The manual-reset events of the fetches running now, each set by Cancel; and whether a
    // Cancel came while none was running.
    Lock cancelLock_;
    std::vector<HANDLE> running_;
    bool cancelPending_ = false;
};

} // namespace wv
