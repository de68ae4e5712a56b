#include "winhttp_fetcher.h"

#include "ansi_text.h"
#include "files.h"
#include "scope_exit.h"
#include "system_functions.h"
#include "version.h"

#include <netlistmgr.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace wv {

namespace {

// More redirects than any feed or picture needs; a loop ends here.
constexpr int kMaxRedirects = 10;
// WinHTTP's own timeouts: a name, a connection or a pause in the answer that takes longer ends
// the fetch (each bounded by what is left of the deadline as well).
constexpr DWORD kResolveTimeoutMs = 15'000;
constexpr DWORD kConnectTimeoutMs = 20'000;
constexpr DWORD kSendTimeoutMs = 30'000;
constexpr DWORD kReceiveTimeoutMs = 30'000;
constexpr size_t kReadPiece = 64 * 1024;
// The longest address a redirect may name (wininet.h's INTERNET_MAX_URL_LENGTH).
constexpr size_t kMaxUrlLength = 2084;

FetchResult Failed(FetchResult::Outcome outcome, std::string reason, int status = 0) {
    FetchResult result;
    result.outcome = outcome;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

// What one request shares with WinHTTP's status callback. It is owned twice, by the fetch and
// by the request handle (released when WinHTTP says the handle is closing), so that a callback
// that comes after the fetch gave up (cancelled, out of time) still finds it, and a read still
// under way writes into a buffer that exists.
struct Exchange {
    KernelHandle completed{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<int> owners{1};
    DWORD error = 0;       // of the operation that completed; 0 when it succeeded
    DWORD bytesReady = 0;  // what a query of the data available found
    DWORD bytesRead = 0;   // of a read that completed
    DWORD secureFlags = 0; // why the secure connection failed (WINHTTP_CALLBACK_STATUS_FLAG_*)
    std::vector<char> buffer = std::vector<char>(kReadPiece);

    void Release() {
        if (owners.fetch_sub(1) == 1)
            delete this;
    }
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    auto* exchange = reinterpret_cast<Exchange*>(context);
    if (exchange == nullptr)
        return; // the connection's and the session's own notices
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        exchange->error = 0;
        SetEvent(exchange->completed.Get());
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        exchange->error = 0;
        exchange->bytesReady = *static_cast<DWORD*>(info);
        SetEvent(exchange->completed.Get());
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        exchange->error = 0;
        exchange->bytesRead = length;
        SetEvent(exchange->completed.Get());
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        exchange->error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
        if (exchange->error == 0)
            exchange->error = ERROR_WINHTTP_INTERNAL_ERROR;
        SetEvent(exchange->completed.Get());
        break;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
        if (info != nullptr && length >= sizeof(DWORD))
            exchange->secureFlags = *static_cast<DWORD*>(info);
        break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        exchange->Release();
        break;
    default:
        break;
    }
}

std::string SecureFailureReason(DWORD flags) {
    if (flags &
        (WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED |
         WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT))
        return "the server's certificate is not trusted";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID)
        return "the server's certificate names another server";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID)
        return "the server's certificate has expired";
    return "the secure connection failed";
}

// The reason shown for a WinHTTP error of a fetch that could not get its answer.
std::string ErrorReason(DWORD error, DWORD secureFlags) {
    switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return "the server's name was not found";
    case ERROR_WINHTTP_CANNOT_CONNECT:
        return "could not connect";
    case ERROR_WINHTTP_TIMEOUT:
        return "the server did not answer in time";
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return "the connection was cut";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        return SecureFailureReason(secureFlags);
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        return "the server's answer was not understood";
    case ERROR_WINHTTP_AUTODETECTION_FAILED:
        return "the proxy was not found";
    default: {
        char text[48];
        std::snprintf(text, sizeof text, "network error %lu", static_cast<unsigned long>(error));
        return text;
    }
    }
}

// The parts of an https address, or nothing when it is not one.
struct Address {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path; // with the query
};

bool CrackHttps(const std::wstring& url, Address& address) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (url.empty() || !WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts))
        return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTPS || parts.dwHostNameLength == 0)
        return false;
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    address.port = parts.nPort;
    address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (address.path.empty())
        address.path = L"/";
    return true;
}

// A redirect's Location, which may be relative, made absolute against the address it came from.
std::wstring Resolve(const std::wstring& base, const std::wstring& location) {
    std::vector<wchar_t> combined(kMaxUrlLength + 1);
    DWORD size = static_cast<DWORD>(combined.size());
    if (FAILED(UrlCombineW(base.c_str(), location.c_str(), combined.data(), &size, 0)))
        return {};
    return std::wstring(combined.data(), size);
}

// A header of the answer as text; empty when it is missing.
std::wstring Header(HINTERNET request, DWORD query) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return {};
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    text.resize(size / sizeof(wchar_t));
    return text;
}

// The Content-Length the server announced; false when it sent none (or one that is no number).
bool ContentLength(HINTERNET request, uint64_t& length) {
    const std::wstring text = Header(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (text.empty() || text.size() > 19)
        return false;
    length = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        length = length * 10 + static_cast<uint64_t>(c - L'0');
    }
    return true;
}

bool IsRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The time since the system started, in milliseconds, that does not wrap after 49 days.
ULONGLONG Now() { return GetTickCount64(); }

} // namespace

WinHttpFetcher::ProxyLookup WinHttpFetcher::ProxyLookupOfThisWindows() {
    if (const RtlGetVersionFn getVersion = DynRtlGetVersion()) {
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof version;
        if (getVersion(&version) == 0 &&
            (version.dwMajorVersion > 6 ||
             (version.dwMajorVersion == 6 && version.dwMinorVersion >= 3)))
            return ProxyLookup::System;
    }
    return ProxyLookup::UserSettings;
}

WinHttpFetcher::WinHttpFetcher(DWORD deadlineMs, ProxyLookup proxyLookup)
    : deadlineMs_(deadlineMs) {
    const std::wstring agent = UserAgent();
    if (proxyLookup == ProxyLookup::System) {
        session_.Reset(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                   WINHTTP_FLAG_ASYNC));
    } else {
        WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie{};
        std::wstring proxy, bypass;
        bool autoDetect = false;
        if (WinHttpGetIEProxyConfigForCurrentUser(&ie)) {
            autoDetect = ie.fAutoDetect != FALSE;
            if (ie.lpszAutoConfigUrl != nullptr)
                autoConfigUrl_ = ie.lpszAutoConfigUrl;
            if (ie.lpszProxy != nullptr)
                proxy = ie.lpszProxy;
            if (ie.lpszProxyBypass != nullptr)
                bypass = ie.lpszProxyBypass;
            GlobalFree(ie.lpszAutoConfigUrl);
            GlobalFree(ie.lpszProxy);
            GlobalFree(ie.lpszProxyBypass);
        }
        // The look-up of a proxy script blocks, which an asynchronous session does not allow.
        if (autoDetect || !autoConfigUrl_.empty())
            proxyLookup_.Reset(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        if (proxy.empty())
            session_.Reset(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                       WINHTTP_FLAG_ASYNC));
        else
            session_.Reset(WinHttpOpen(
                agent.c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), WINHTTP_FLAG_ASYNC));
    }
    if (!session_) {
        sessionProblem_ = ErrorReason(GetLastError(), 0);
        return;
    }
    // TLS 1.2 and 1.3 only: Windows 7 and 8 would offer older protocols by default. A WinHTTP
    // that does not know TLS 1.3 refuses its flag; one that does not know TLS 1.2 (Windows 7
    // without its update) is not used at all.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!WinHttpSetOption(session_.Get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                          sizeof protocols)) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        if (!WinHttpSetOption(session_.Get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                              sizeof protocols)) {
            session_.Reset();
            sessionProblem_ = "this system cannot use TLS 1.2";
            return;
        }
    }
    const auto bounded = [this](DWORD timeout) { return std::min(timeout, deadlineMs_); };
    WinHttpSetTimeouts(session_.Get(), static_cast<int>(bounded(kResolveTimeoutMs)),
                       static_cast<int>(bounded(kConnectTimeoutMs)),
                       static_cast<int>(bounded(kSendTimeoutMs)),
                       static_cast<int>(bounded(kReceiveTimeoutMs)));
    if (WinHttpSetStatusCallback(session_.Get(), OnStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                     WINHTTP_CALLBACK_FLAG_SECURE_FAILURE |
                                     WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        sessionProblem_ = ErrorReason(GetLastError(), 0);
        session_.Reset();
    }
}

WinHttpFetcher::~WinHttpFetcher() = default;

std::wstring WinHttpFetcher::UserAgent() {
    return L"Wallvane/" + WideFromUtf8(WALLVANE_VERSION_TEXT);
}

void WinHttpFetcher::Cancel() {
    LockHold hold(cancelLock_);
    if (running_.empty())
        cancelPending_ = true;
    for (HANDLE cancelled : running_)
        SetEvent(cancelled);
}

bool WinHttpFetcher::Metered() {
    // COM for this call only, on whichever thread asks; a thread already in COM keeps its kind.
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    bool metered = false;
    {
        ComPtr<INetworkCostManager> costs;
        DWORD cost = 0;
        if (SUCCEEDED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL,
                                       IID_INetworkCostManager,
                                       reinterpret_cast<void**>(costs.Put()))) &&
            SUCCEEDED(costs->GetCost(&cost, nullptr)))
            metered =
                (cost & (NLM_CONNECTION_COST_VARIABLE | NLM_CONNECTION_COST_APPROACHINGDATALIMIT |
                         NLM_CONNECTION_COST_OVERDATALIMIT)) != 0;
    }
    if (SUCCEEDED(joined))
        CoUninitialize();
    return metered;
}

FetchResult WinHttpFetcher::Fetch(const std::string& url, uint64_t maxBytes) {
    std::string body;
    FetchResult result =
        Run(url, maxBytes, [&body](const char* data, size_t size) { body.append(data, size); });
    if (result.outcome == FetchResult::Outcome::Done)
        result.body = std::move(body);
    return result;
}

FetchResult WinHttpFetcher::FetchInto(const std::string& url, uint64_t maxBytes, OutputFile& file) {
    uint64_t offset = 0;
    return Run(url, maxBytes, [&file, &offset](const char* data, size_t size) {
        file.WriteAt(offset, data, size);
        offset += size;
    });
}

FetchResult WinHttpFetcher::Run(const std::string& url, uint64_t maxBytes, const BodySink& sink) {
    using Outcome = FetchResult::Outcome;
    std::wstring current = WideFromUtf8(url);
    Address address;
    // Checked before anything else, so that a plain http address never makes a connection.
    if (!CrackHttps(current, address))
        return Failed(Outcome::NotSecure, "the address is not https");
    // This fetch's own cancel, seen by Cancel from here until the fetch returns.
    const KernelHandle cancelled(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!cancelled)
        return Failed(Outcome::Unreachable, ErrorReason(GetLastError(), 0));
    {
        LockHold hold(cancelLock_);
        if (cancelPending_) {
            cancelPending_ = false;
            return Failed(Outcome::Cancelled, "cancelled");
        }
        running_.push_back(cancelled.Get());
    }
    const ScopeExit unlisted([this, event = cancelled.Get()] {
        LockHold hold(cancelLock_);
        running_.erase(std::find(running_.begin(), running_.end(), event));
    });
    if (!session_)
        return Failed(Outcome::Unreachable, sessionProblem_);

    const ULONGLONG deadline = Now() + deadlineMs_;
    for (int redirects = 0;; ++redirects) {
        InternetHandle connection(
            WinHttpConnect(session_.Get(), address.host.c_str(), address.port, 0));
        if (!connection)
            return Failed(Outcome::Unreachable, ErrorReason(GetLastError(), 0));
        HINTERNET request = WinHttpOpenRequest(connection.Get(), L"GET", address.path.c_str(),
                                               nullptr, WINHTTP_NO_REFERER,
                                               WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
        if (request == nullptr)
            return Failed(Outcome::Unreachable, ErrorReason(GetLastError(), 0));
        auto* exchange = new Exchange;
        // The request's own share, given back when WinHTTP says the handle is closing.
        exchange->owners.fetch_add(1);
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(exchange);
        WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);

        DWORD status = 0; // once the server answered
        // Closes the request without waiting for WinHTTP to let go of it: whatever it still
        // reports finds the exchange alive, as the request's share frees it.
        const auto finish = [&](FetchResult result) {
            if (result.status == 0)
                result.status = static_cast<int>(status);
            WinHttpCloseHandle(request);
            exchange->Release();
            return result;
        };
        const auto failedCall = [&](DWORD error) {
            return finish(Failed(Outcome::Unreachable, ErrorReason(error, exchange->secureFlags)));
        };
        // Waits for the operation that started says it is complete: nothing when it succeeded,
        // else the fetch's result (the request closed). started is what the call returned.
        const auto complete = [&](BOOL started) -> std::optional<FetchResult> {
            if (!started)
                return failedCall(GetLastError());
            const ULONGLONG now = Now();
            const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
            HANDLE waits[] = {exchange->completed.Get(), cancelled.Get()};
            switch (WaitForMultipleObjects(2, waits, FALSE, left)) {
            case WAIT_OBJECT_0:
                break;
            case WAIT_OBJECT_0 + 1:
                return finish(Failed(Outcome::Cancelled, "cancelled"));
            default:
                return finish(Failed(Outcome::Unreachable, "the server took too long"));
            }
            if (exchange->error != 0)
                return failedCall(exchange->error);
            return std::nullopt;
        };

        // Redirects are followed here, not by WinHTTP, so that each target is checked first.
        DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
        if (proxyLookup_) {
            WINHTTP_AUTOPROXY_OPTIONS automatic{};
            automatic.fAutoLogonIfChallenged = TRUE;
            if (!autoConfigUrl_.empty()) {
                automatic.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
                automatic.lpszAutoConfigUrl = autoConfigUrl_.c_str();
            } else {
                automatic.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
                automatic.dwAutoDetectFlags =
                    WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
            }
            WINHTTP_PROXY_INFO proxy{};
            if (WinHttpGetProxyForUrl(proxyLookup_.Get(), current.c_str(), &automatic, &proxy)) {
                WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &proxy, sizeof proxy);
                GlobalFree(proxy.lpszProxy);
                GlobalFree(proxy.lpszProxyBypass);
            }
        }

        if (auto stop = complete(WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                                    WINHTTP_NO_REQUEST_DATA, 0, 0, context)))
            return *stop;
        if (auto stop = complete(WinHttpReceiveResponse(request, nullptr)))
            return *stop;

        DWORD size = sizeof status;
        if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                                 WINHTTP_NO_HEADER_INDEX))
            return failedCall(GetLastError());
        if (IsRedirect(status)) {
            const std::wstring location = Header(request, WINHTTP_QUERY_LOCATION);
            if (location.empty())
                return finish(Failed(Outcome::HttpStatus, "HTTP " + std::to_string(status)));
            current = Resolve(current, location);
            if (!CrackHttps(current, address))
                return finish(
                    Failed(Outcome::NotSecure, "redirected to an address that is not https"));
            if (redirects + 1 > kMaxRedirects)
                return finish(Failed(Outcome::Unreachable, "too many redirects"));
            finish(FetchResult{});
            continue;
        }
        if (status != 200)
            return finish(Failed(Outcome::HttpStatus, "HTTP " + std::to_string(status)));

        uint64_t announced = 0;
        const bool hasLength = ContentLength(request, announced);
        if (hasLength && announced > maxBytes)
            return finish(Failed(Outcome::TooLarge, "the answer is too large"));
        // The body is counted as it comes: a server that sends more than it announced, or that
        // announced nothing, is cut at the cap.
        uint64_t received = 0;
        for (;;) {
            // Asked first, so that the read returns what has come rather than waiting for its
            // buffer to fill, which a trickle would make take long.
            if (auto stop = complete(WinHttpQueryDataAvailable(request, nullptr)))
                return *stop;
            if (exchange->bytesReady == 0)
                break;
            const DWORD piece =
                std::min(exchange->bytesReady, static_cast<DWORD>(exchange->buffer.size()));
            if (auto stop =
                    complete(WinHttpReadData(request, exchange->buffer.data(), piece, nullptr)))
                return *stop;
            const DWORD got = exchange->bytesRead;
            if (got == 0)
                break;
            received += got;
            if (received > maxBytes)
                return finish(Failed(Outcome::TooLarge, "the answer is too large"));
            try {
                sink(exchange->buffer.data(), got);
            } catch (...) {
                finish(FetchResult{});
                throw;
            }
        }
        if (hasLength && received != announced)
            return finish(Failed(Outcome::Unreachable, "the connection was cut"));
        FetchResult done;
        done.outcome = Outcome::Done;
        done.status = 200;
        return finish(std::move(done));
    }
}

} // namespace wv
