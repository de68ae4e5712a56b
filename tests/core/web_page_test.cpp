/*
 * Checks how OpenWebPage handles one browser registry value around a call to a supplied opener,
 * using an in-memory registry so the real one is untouched. Tests seed the value, run OpenWebPage
 * with a lambda that records or throws, then read the value back. The expected order is clear to
 * 0, open the page, then write back 0 or 1. When the key is missing, unopenable or read-only, the
 * page must still open and the registry must stay as it was.
 */
#include "web_page.h"

#include "memory_registry.h"
#include "registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using wv::kAllowWindowReuseValue;
using wv::kBrowserMainKey;

const std::string kUrl = "https://wallvane.example/";

// Gives nullopt for a missing key and for a missing value alike, so a test that must tell them
// apart asks KeyExists instead.
std::optional<wv::RegistryValue> ReadValue(wv::Registry& registry) {
    auto key = registry.Open(wv::RootKey::CurrentUser, kBrowserMainKey, false);
    wv::RegistryValue value;
    if (!key || !key->Query(kAllowWindowReuseValue, value))
        return std::nullopt;
    return value;
}

// Builds the four bytes lowest first: Dword(5) holds 5, 0, 0, 0.
wv::RegistryValue Dword(uint32_t n) {
    return {wv::kRegDword,
            {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 24)}};
}

struct BeforeAfter {
    // Becomes the gtest case suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // nullopt leaves the value unset, but the key itself still exists.
    std::optional<wv::RegistryValue> before;
    uint32_t after;
};

class OpenWebPageValueTest : public ::testing::TestWithParam<BeforeAfter> {};

TEST_P(OpenWebPageValueTest, ClearsTheValueWhileOpeningAndRestoresItAsDword) {
    wv::MemoryRegistry registry;
    {
        auto key = registry.Open(wv::RootKey::CurrentUser, kBrowserMainKey, true);
        ASSERT_TRUE(key);
        if (GetParam().before)
            key->Set(kAllowWindowReuseValue, GetParam().before->type, GetParam().before->data);
    }
    std::vector<std::string> opened;
    std::optional<wv::RegistryValue> duringOpen;
    // The value is sampled inside the opener because the cleared state is gone once OpenWebPage
    // returns.
    wv::OpenWebPage(registry, kUrl, [&](const std::string& url) {
        opened.push_back(url);
        duringOpen = ReadValue(registry);
    });

    EXPECT_EQ(opened, std::vector<std::string>{kUrl});
    ASSERT_TRUE(duringOpen);
    EXPECT_EQ(duringOpen->type, wv::kRegDword);
    EXPECT_EQ(duringOpen->data, Dword(0).data);
    auto after = ReadValue(registry);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->type, wv::kRegDword);
    EXPECT_EQ(after->data, Dword(GetParam().after).data);
    EXPECT_GT(registry.FlushCount(), 0) << "the key is flushed when closed";
}

// Five comes back as 1, so the number is normalised rather than copied. Text and the five-byte
// LongDword end as 0 although their first byte is nonzero, and Missing ends as a stored 0, not as
// an absent value.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, OpenWebPageValueTest,
    ::testing::Values(BeforeAfter{"Missing", std::nullopt, 0}, BeforeAfter{"Zero", Dword(0), 0},
                      BeforeAfter{"One", Dword(1), 1}, BeforeAfter{"Five", Dword(5), 1},
                      BeforeAfter{"Text", wv::RegistryValue{wv::kRegSz, {'1', 0}}, 0},
                      BeforeAfter{"LongDword", wv::RegistryValue{wv::kRegDword, {1, 0, 0, 0, 0}},
                                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenWebPage, MissingBrowserKeyIsNotCreatedAndThePageStillOpens) {
    wv::MemoryRegistry registry;
    std::vector<std::string> opened;
    wv::OpenWebPage(registry, kUrl, [&](const std::string& url) { opened.push_back(url); });
    EXPECT_EQ(opened, std::vector<std::string>{kUrl});
    EXPECT_FALSE(registry.KeyExists(wv::RootKey::CurrentUser, kBrowserMainKey));
    EXPECT_FALSE(
        registry.KeyExists(wv::RootKey::CurrentUser, "Software\\Microsoft\\Internet Explorer"));
}

TEST(OpenWebPage, UnopenableOrReadOnlyKeyStillOpensThePage) {
    for (bool readOnly : {false, true}) {
        wv::MemoryRegistry registry;
        registry.Open(wv::RootKey::CurrentUser, kBrowserMainKey, true)
            ->Set(kAllowWindowReuseValue, wv::kRegDword, Dword(5).data);
        if (readOnly)
            registry.SetReadOnly(wv::RootKey::CurrentUser, kBrowserMainKey, true);
        else
            registry.SetUnopenable(wv::RootKey::CurrentUser, kBrowserMainKey, true);
        int opens = 0;
        wv::OpenWebPage(registry, kUrl, [&](const std::string&) { ++opens; });
        EXPECT_EQ(opens, 1) << "readOnly=" << readOnly;
        // Both restrictions are lifted whichever was set, so ReadValue can open the key.
        registry.SetReadOnly(wv::RootKey::CurrentUser, kBrowserMainKey, false);
        registry.SetUnopenable(wv::RootKey::CurrentUser, kBrowserMainKey, false);
        // A 5 proves nothing was written, since a normal restore would leave 1.
        EXPECT_EQ(ReadValue(registry)->data, Dword(5).data) << "readOnly=" << readOnly;
    }
}

// Seeded with 1 because a seed of 0 would look the same as a value left cleared. The exception
// must also reach the caller.
TEST(OpenWebPage, ValueIsRestoredWhenTheOpenerThrows) {
    wv::MemoryRegistry registry;
    registry.Open(wv::RootKey::CurrentUser, kBrowserMainKey, true)
        ->Set(kAllowWindowReuseValue, wv::kRegDword, Dword(1).data);
    EXPECT_THROW(wv::OpenWebPage(registry, kUrl,
                                 [](const std::string&) { throw std::runtime_error("no shell"); }),
                 std::runtime_error);
    EXPECT_EQ(ReadValue(registry)->data, Dword(1).data);
}

} // namespace
