// WinHttpFetcher against the local https server of run_with_server.sh (fetch_server.py), whose
// test authority is trusted for the time of these tests in the current user's root store of the
// Wine prefix they run in.
#include "ansi_text.h"
#include "error.h"
#include "files.h"
#include "lazy_fetcher.h"
#include "online_service.h"
#include "scratch_folder.h"
#include "test_authority.h"
#include "win32_files.h"
#include "win32_settings_environment.h"
#include "winhttp_fetcher.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace wv {
namespace {

using Outcome = FetchResult::Outcome;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The server's folder and ports, and the test authority trusted while the tests run.
class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const char* folder = std::getenv("WALLVANE_FETCH_FOLDER");
        ASSERT_NE(folder, nullptr) << "run these tests with tests/win32/net/run_with_server.sh";
        folder_ = folder;
        std::istringstream ports(ReadWhole(folder_ + "\\ports"));
        ports >> port_ >> strangerPort_ >> legacyPort_ >> proxyPort_;
        ASSERT_NE(proxyPort_, 0) << "no ports in " << folder_;

        authority_ = folder_ + "\\ca.der";
        ASSERT_TRUE(TrustAuthorityInOwnProcess(authority_, true)) << authority_;
    }
    void TearDown() override {
        if (!authority_.empty())
            EXPECT_TRUE(TrustAuthorityInOwnProcess(authority_, false));
    }

    static std::string Url(const std::string& path, int port = 0) {
        return "https://127.0.0.1:" + std::to_string(port != 0 ? port : port_) + path;
    }
    static std::string File(const std::string& name) {
        return ReadWhole(folder_ + "\\files\\" + name);
    }
    static const std::string& Folder() { return folder_; }
    static int StrangerPort() { return strangerPort_; }
    static int LegacyPort() { return legacyPort_; }
    static int ProxyPort() { return proxyPort_; }
    static int Port() { return port_; }

private:
    static inline std::string folder_;
    static inline int port_ = 0;
    static inline int strangerPort_ = 0;
    static inline int legacyPort_ = 0;
    static inline int proxyPort_ = 0;
    std::string authority_;
};

const testing::Environment* const kServer =
    testing::AddGlobalTestEnvironment(new ServerEnvironment);

// A count the server keeps: "/connections" (the connections it accepted, the one that asks
// included) or "/tunnels" (those its proxy opened).
int Count(const char* path) {
    WinHttpFetcher fetcher;
    const FetchResult result = fetcher.Fetch(ServerEnvironment::Url(path), 100);
    EXPECT_EQ(result.outcome, Outcome::Done) << result.reason;
    return std::atoi(result.body.c_str());
}
int Connections() { return Count("/connections"); }

struct GoodCase {
    const char* path;
    const char* file; // what arrives: the file of that name under files/
};

const GoodCase kGoodCases[] = {
    {"/files/potd.json", "potd.json"},
    {"/files/rss.xml", "rss.xml"},
    {"/files/mrss.xml", "mrss.xml"},
    {"/files/atom.xml", "atom.xml"},
    // Only the feed's parser refuses it; to the fetcher it is a good answer.
    {"/files/bomb.xml", "bomb.xml"},
    {"/files/picture.jpg", "picture.jpg"},
    {"/files/picture.png", "picture.png"},
    // An HTML page said to be a picture arrives as it is: the content's check is the caller's.
    {"/files/page.jpg", "page.jpg"},
    {"/redirect/relative", "picture.jpg"},
    {"/redirect/chain", "picture.jpg"},
};

// With either way of finding the proxy (here: none).
TEST(WinHttpFetcher, EachGoodAnswerArrivesWhole) {
    using Lookup = WinHttpFetcher::ProxyLookup;
    for (const Lookup lookup : {Lookup::System, Lookup::UserSettings}) {
        SCOPED_TRACE(lookup == Lookup::System ? "system proxy" : "user's proxy settings");
        ScratchFolder scratch;
        Win32FileSystem files;
        WinHttpFetcher fetcher(WinHttpFetcher::kDefaultDeadlineMs, lookup);
        for (const GoodCase& c : kGoodCases) {
            SCOPED_TRACE(c.path);
            const std::string expected = ServerEnvironment::File(c.file);
            ASSERT_FALSE(expected.empty());
            const std::string url = ServerEnvironment::Url(c.path);

            const FetchResult inMemory = fetcher.Fetch(url, 1 << 20);
            EXPECT_EQ(inMemory.outcome, Outcome::Done) << inMemory.reason;
            EXPECT_EQ(inMemory.status, 200);
            EXPECT_EQ(inMemory.body, expected);

            const std::string target = scratch.Path() + "\\" + std::to_string(&c - kGoodCases);
            std::unique_ptr<OutputFile> file = files.CreateReplacing(target);
            const FetchResult intoFile = fetcher.FetchInto(url, 1 << 20, *file);
            EXPECT_EQ(intoFile.outcome, Outcome::Done) << intoFile.reason;
            EXPECT_TRUE(intoFile.body.empty());
            EXPECT_FALSE(Exists(target)) << "the fetcher committed the file itself";
            file->Commit();
            EXPECT_EQ(ReadWhole(target), expected);
        }
    }
}

TEST(WinHttpFetcher, AnswerOfExactlyTheCapArrives) {
    WinHttpFetcher fetcher;
    const std::string expected = ServerEnvironment::File("picture.jpg");
    const FetchResult result =
        fetcher.Fetch(ServerEnvironment::Url("/files/picture.jpg"), expected.size());
    EXPECT_EQ(result.outcome, Outcome::Done) << result.reason;
    EXPECT_EQ(result.body, expected);
}

TEST(WinHttpFetcher, NamesItselfAndItsVersion) {
    WinHttpFetcher fetcher;
    const FetchResult result = fetcher.Fetch(ServerEnvironment::Url("/agent"), 1000);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.reason;
    EXPECT_EQ(result.body, Utf8FromWide(WinHttpFetcher::UserAgent()).value_or(""));
    EXPECT_EQ(result.body.rfind("Wallvane/", 0), 0u) << result.body;
}

struct BadCase {
    const char* path;
    int port; // 0: the trusted one
    uint64_t maxBytes;
    DWORD deadlineMs;
    Outcome outcome;
    int status;
    const char* reason;
};

constexpr DWORD kLong = WinHttpFetcher::kDefaultDeadlineMs;
constexpr uint64_t kCap = 100 * 1024; // a third of the server's large bodies

TEST(WinHttpFetcher, EachBadAnswerGivesItsOutcomeAndLeavesNothing) {
    const BadCase cases[] = {
        {"/redirect/http", 0, kCap, kLong, Outcome::NotSecure, 302,
         "redirected to an address that is not https"},
        {"/redirect/loop", 0, kCap, kLong, Outcome::Unreachable, 302, "too many redirects"},
        {"/big/length", 0, kCap, kLong, Outcome::TooLarge, 200, "the answer is too large"},
        {"/big/chunked", 0, kCap, kLong, Outcome::TooLarge, 200, "the answer is too large"},
        {"/big/close", 0, kCap, kLong, Outcome::TooLarge, 200, "the answer is too large"},
        {"/files/picture.jpg", 0, 10, kLong, Outcome::TooLarge, 200, "the answer is too large"},
        {"/cut", 0, kCap, kLong, Outcome::Unreachable, 200, "the connection was cut"},
        {"/slow", 0, kCap, 1500, Outcome::Unreachable, 200, "the server took too long"},
        {"/status/404", 0, kCap, kLong, Outcome::HttpStatus, 404, "HTTP 404"},
        {"/status/500", 0, kCap, kLong, Outcome::HttpStatus, 500, "HTTP 500"},
    };
    ScratchFolder scratch;
    Win32FileSystem files;
    for (const BadCase& c : cases) {
        const std::string url = ServerEnvironment::Url(c.path, c.port);
        SCOPED_TRACE(url);
        WinHttpFetcher fetcher(c.deadlineMs);
        const FetchResult inMemory = fetcher.Fetch(url, c.maxBytes);
        EXPECT_EQ(inMemory.outcome, c.outcome);
        EXPECT_EQ(inMemory.status, c.status);
        EXPECT_EQ(inMemory.reason, c.reason);
        EXPECT_TRUE(inMemory.body.empty());

        const std::string target = scratch.Path() + "\\fetched";
        {
            std::unique_ptr<OutputFile> file = files.CreateReplacing(target);
            const FetchResult intoFile = fetcher.FetchInto(url, c.maxBytes, *file);
            EXPECT_EQ(intoFile.outcome, c.outcome);
            EXPECT_EQ(intoFile.reason, c.reason);
            EXPECT_FALSE(Exists(target));
        }
        EXPECT_TRUE(ListFolder(scratch.Path()).empty());
    }
}

TEST(WinHttpFetcher, ACertificateTheAuthorityDidNotSignIsRefused) {
    ScratchFolder scratch;
    Win32FileSystem files;
    WinHttpFetcher fetcher;
    const std::string target = scratch.Path() + "\\fetched";
    std::unique_ptr<OutputFile> file = files.CreateReplacing(target);
    const FetchResult result = fetcher.FetchInto(
        ServerEnvironment::Url("/files/picture.jpg", ServerEnvironment::StrangerPort()), kCap,
        *file);
    EXPECT_EQ(result.outcome, Outcome::Unreachable);
    EXPECT_EQ(result.status, 0);
    // Windows tells why (WINHTTP_CALLBACK_STATUS_SECURE_FAILURE); Wine only that it failed.
    EXPECT_TRUE(result.reason == "the server's certificate is not trusted" ||
                result.reason == "the secure connection failed")
        << result.reason;
    EXPECT_FALSE(Exists(target));
}

TEST(WinHttpFetcher, AServerOfOnlyTlsOlderThan12IsRefused) {
    WinHttpFetcher fetcher;
    const FetchResult result = fetcher.Fetch(
        ServerEnvironment::Url("/files/picture.jpg", ServerEnvironment::LegacyPort()), kCap);
    EXPECT_EQ(result.outcome, Outcome::Unreachable);
    EXPECT_EQ(result.reason, "the secure connection failed");
    EXPECT_TRUE(result.body.empty());
}

TEST(WinHttpFetcher, AddressesThatAreNotHttpsAreRefusedWithoutAConnection) {
    const std::string plain = "http://127.0.0.1:" + std::to_string(ServerEnvironment::Port());
    const std::string addresses[] = {
        plain + "/files/picture.jpg",
        "HTTP://127.0.0.1:" + std::to_string(ServerEnvironment::Port()) + "/files/picture.jpg",
        "ftp://127.0.0.1/files/picture.jpg",
        "file:///C:/windows/win.ini",
        "//127.0.0.1/files/picture.jpg",
        "127.0.0.1/files/picture.jpg",
        "",
    };
    ScratchFolder scratch;
    Win32FileSystem files;
    WinHttpFetcher fetcher;
    const int before = Connections();
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const FetchResult result = fetcher.Fetch(address, kCap);
        EXPECT_EQ(result.outcome, Outcome::NotSecure);
        EXPECT_EQ(result.reason, "the address is not https");
        std::unique_ptr<OutputFile> file = files.CreateReplacing(scratch.Path() + "\\fetched");
        EXPECT_EQ(fetcher.FetchInto(address, kCap, *file).outcome, Outcome::NotSecure);
    }
    // Only the question itself came in between.
    EXPECT_EQ(Connections(), before + 1);
}

// While it lives, the user's Internet Explorer settings name a proxy (and the names it is not
// used for); then they are as they were.
class UserProxySettings {
public:
    UserProxySettings(const std::string& proxy, const std::string& bypass) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0,
                                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        DWORD size = 0;
        if (RegQueryValueExA(key_, kValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            saved_.resize(size);
            had_ = RegQueryValueExA(key_, kValue, nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(saved_.data()), &size) == ERROR_SUCCESS;
        }
        // The layout Internet Explorer keeps: a header (its mark, a counter, the kind: a named
        // proxy), then the proxy, the names it is not used for and the script's address, each
        // as a length and its characters.
        std::string blob;
        const auto add = [&blob](DWORD value) {
            blob.append(reinterpret_cast<const char*>(&value), sizeof value);
        };
        add(0x46);
        add(0);
        add(2);
        for (const std::string& text : {proxy, bypass, std::string()}) {
            add(static_cast<DWORD>(text.size()));
            blob += text;
        }
        EXPECT_EQ(RegSetValueExA(key_, kValue, 0, REG_BINARY,
                                 reinterpret_cast<const BYTE*>(blob.data()),
                                 static_cast<DWORD>(blob.size())),
                  ERROR_SUCCESS);
    }
    ~UserProxySettings() {
        if (had_)
            RegSetValueExA(key_, kValue, 0, REG_BINARY,
                           reinterpret_cast<const BYTE*>(saved_.data()),
                           static_cast<DWORD>(saved_.size()));
        else
            RegDeleteValueA(key_, kValue);
        RegCloseKey(key_);
    }
    UserProxySettings(const UserProxySettings&) = delete;
    UserProxySettings& operator=(const UserProxySettings&) = delete;

private:
    static constexpr const char* kConnections =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
    static constexpr const char* kValue = "DefaultConnectionSettings";
    HKEY key_ = nullptr;
    bool had_ = false;
    std::string saved_;
};

TEST(WinHttpFetcher, WithTheUsersSettingsGoesThroughTheirProxy) {
    struct Case {
        const char* bypass;
        bool tunnelled;
    };
    const Case cases[] = {{"", true}, {"127.0.0.1", false}, {"example.com;127.0.0.1", false}};
    const std::string expected = ServerEnvironment::File("picture.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bypass);
        const int before = Count("/tunnels");
        FetchResult result;
        {
            UserProxySettings settings(
                "127.1.0.2:" + std::to_string(ServerEnvironment::ProxyPort()), c.bypass);
            WinHttpFetcher fetcher(kLong, WinHttpFetcher::ProxyLookup::UserSettings);
            result = fetcher.Fetch(ServerEnvironment::Url("/files/picture.jpg"), kCap);
        }
        EXPECT_EQ(result.outcome, Outcome::Done) << result.reason;
        EXPECT_TRUE(result.body == expected) << result.body.size() << " bytes";
        EXPECT_EQ(Count("/tunnels"), before + (c.tunnelled ? 1 : 0));
    }
}

// Wine's network list reports an unrestricted connection. Each row is the thread's COM before
// the question, which must be the same after it.
TEST(WinHttpFetcher, MeteredAsksTheSystemAndLeavesTheThreadsComAsItWas) {
    const DWORD kinds[] = {0, COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED};
    for (const DWORD kind : kinds) {
        SCOPED_TRACE(kind);
        std::thread asker([kind] {
            const bool joined = kind != 0 && SUCCEEDED(CoInitializeEx(nullptr, kind));
            WinHttpFetcher fetcher;
            EXPECT_FALSE(fetcher.Metered());
            EXPECT_FALSE(fetcher.Metered());
            const DWORD probe = kind != 0 ? kind : COINIT_MULTITHREADED;
            const HRESULT again = CoInitializeEx(nullptr, probe);
            // S_FALSE: the thread was still in COM, as it was before; S_OK: it was not.
            EXPECT_EQ(again, kind != 0 ? S_FALSE : S_OK);
            if (SUCCEEDED(again))
                CoUninitialize();
            if (joined)
                CoUninitialize();
        });
        asker.join();
    }
}

// An output file that says when the first bytes arrived.
class WatchedFile : public OutputFile {
public:
    WatchedFile() : written_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WatchedFile() override { CloseHandle(written_); }
    void WriteAt(uint64_t, const void*, size_t) override { SetEvent(written_); }
    void ReadAt(uint64_t, void*, size_t) override { throw Error("Stream read error"); }
    void Commit() override {}
    HANDLE Written() const { return written_; }

private:
    HANDLE written_;
};

TEST(WinHttpFetcher, CancelEndsTheRunningFetchAndTheOnesAfterItRun) {
    WinHttpFetcher fetcher;
    WatchedFile file;
    FetchResult result;
    // The slow body takes far longer than the test: only the cancel can end it early.
    std::thread worker(
        [&] { result = fetcher.FetchInto(ServerEnvironment::Url("/slow"), kCap, file); });
    const DWORD started = WaitForSingleObject(file.Written(), 30'000);
    fetcher.Cancel();
    worker.join();
    ASSERT_EQ(started, WAIT_OBJECT_0) << "the slow body never began";
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_EQ(result.reason, "cancelled");

    // Switched off and on again: the next fetch is not held by the cancel that is over.
    const FetchResult again = fetcher.Fetch(ServerEnvironment::Url("/files/picture.jpg"), kCap);
    EXPECT_EQ(again.outcome, Outcome::Done) << again.reason;
    EXPECT_FALSE(again.body.empty());
}

// Also through the fetcher that is made on first use, whose cancel comes before it is made.
TEST(WinHttpFetcher, CancelBetweenFetchesEndsOnlyTheNextOneWithoutAConnection) {
    WinHttpFetcher made;
    LazyFetcher lazy;
    for (Fetcher* fetcher : std::initializer_list<Fetcher*>{&made, &lazy}) {
        SCOPED_TRACE(fetcher == &made ? "WinHttpFetcher" : "LazyFetcher");
        fetcher->Cancel();
        const int before = Connections();
        EXPECT_EQ(fetcher->Fetch(ServerEnvironment::Url("/files/picture.jpg"), kCap).outcome,
                  Outcome::Cancelled);
        // Only the question itself came in between.
        EXPECT_EQ(Connections(), before + 1);
        EXPECT_EQ(fetcher->Fetch(ServerEnvironment::Url("/files/picture.jpg"), kCap).outcome,
                  Outcome::Done);
    }
}

// A calendar the test moves on by hand.
class SetCalendar : public CalendarClock {
public:
    int64_t Seconds() override { return now.load(); }
    std::atomic<int64_t> now{1799020800};
};

TEST(WinHttpFetcher, OnlinePicturesSwitchedOffWhileFetchingFetchOnceOnAgain) {
    // A feed of the server's own picture, at the server's port.
    const std::string feed = "online-switch.xml";
    {
        std::ofstream out(ServerEnvironment::Folder() + "\\files\\" + feed, std::ios::binary);
        out << "<rss version=\"2.0\"><channel><item><title>Harbour</title><enclosure url=\""
            << ServerEnvironment::Url("/files/picture.jpg")
            << "\" type=\"image/jpeg\"/></item></channel></rss>";
    }
    ScratchFolder scratch;
    Win32FileSystem files;
    Win32SettingsEnvironment folders;
    SetCalendar clock;
    // A deadline well beyond the cancel's few moments, so that only the cancel ends the first.
    WinHttpFetcher fetcher(120'000);
    OnlinePictures service(fetcher, files, folders, clock, scratch.Path() + "\\online.txt");
    OnlineSources sources;
    sources.enabled = true;
    sources.folder = scratch.Path() + "\\Online pictures";
    sources.quotaBytes = 500u << 20;
    sources.feeds = {ServerEnvironment::Url("/slow")};
    service.Configure(sources);
    clock.now += 60;
    service.Poll(true, {}, {});
    ASSERT_TRUE(service.Fetching());

    OnlineSources off = sources;
    off.enabled = false;
    service.Configure(off);
    const ULONGLONG cancelledAt = GetTickCount64();
    service.Wait();
    EXPECT_LT(GetTickCount64() - cancelledAt, 60'000u) << "the cancel did not end the fetch";
    EXPECT_TRUE(service.TakeFinished().empty());

    sources.feeds = {ServerEnvironment::Url("/files/" + feed)};
    service.Configure(sources);
    clock.now += 60;
    service.Poll(true, {}, {});
    service.Wait();
    const std::vector<std::string> fetched = service.TakeFinished();
    ASSERT_EQ(fetched.size(), 1u) << service.Result(sources.feeds[0]);
    EXPECT_EQ(ReadWhole(fetched[0]), ServerEnvironment::File("picture.jpg"));
}

} // namespace
} // namespace wv
