/*
 * Tests reading, writing and deleting the Run value that starts a program at sign-in, on an
 * in-memory registry. Store plants raw data that SetStartAtSignIn did not write, for
 * StartsAtSignIn to judge; Entry reads back the raw type and bytes that SetStartAtSignIn leaves.
 * Tests that need a registry create their own, so no entry carries over from one to the next.
 */
#include "sign_in_entry.h"

#include "memory_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using wv::kRunKeyPath;
using wv::kRunValueName;
using wv::RootKey;

const std::string kExe = "C:\\Users\\Ann\\AppData\\Local\\Programs\\Wallvane\\Wallvane.exe";

// A failed ASSERT here returns from Store only: the calling test is marked failed but runs on.
void Store(wv::Registry& registry, uint32_t type, const std::string& text) {
    auto key = registry.Open(RootKey::CurrentUser, kRunKeyPath, true);
    ASSERT_TRUE(key);
    std::vector<uint8_t> data(text.begin(), text.end());
    // The stored data includes the string's terminating zero, so the "Empty" case is one zero
    // byte, not a value without data.
    data.push_back(0);
    ASSERT_TRUE(key->Set(kRunValueName, type, data));
}

// Gives nullopt for a missing key and for a missing value alike.
std::optional<wv::RegistryValue> Entry(wv::Registry& registry) {
    auto key = registry.Open(RootKey::CurrentUser, kRunKeyPath, false);
    wv::RegistryValue value;
    if (!key || !key->Query(kRunValueName, value))
        return std::nullopt;
    return value;
}

TEST(SignInEntryTest, TheCommandIsThePathInQuotes) {
    EXPECT_EQ(wv::SignInCommand(kExe), "\"" + kExe + "\"");
}

struct StoredEntry {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits or underscores.
    const char* name;
    uint32_t type;
    std::string text;
    bool startsThisProgram;
};

class StartsAtSignInTest : public ::testing::TestWithParam<StoredEntry> {};

TEST_P(StartsAtSignInTest, RecognisesOnlyAnEntryForThisProgram) {
    wv::MemoryRegistry registry;
    Store(registry, GetParam().type, GetParam().text);
    EXPECT_EQ(wv::StartsAtSignIn(registry, kExe), GetParam().startsThisProgram);
}

// Same file name as kExe in another folder, so comparing file names alone would wrongly match.
const std::string kOtherCopy = "C:\\Tools\\Wallvane\\Wallvane.exe";

INSTANTIATE_TEST_SUITE_P(
    Entries, StartsAtSignInTest,
    ::testing::Values(
        StoredEntry{"Quoted", wv::kRegSz, "\"" + kExe + "\"", true},
        StoredEntry{"Unquoted", wv::kRegSz, kExe, true},
        StoredEntry{"OtherCase", wv::kRegSz,
                    "\"C:\\USERS\\ann\\APPDATA\\local\\programs\\WALLVANE\\wallvane.EXE\"", true},
        StoredEntry{"QuotedWithArguments", wv::kRegSz, "\"" + kExe + "\" /min", true},
        StoredEntry{"Expandable", wv::kRegExpandSz, "\"" + kExe + "\"", true},
        StoredEntry{"OtherCopy", wv::kRegSz, "\"" + kOtherCopy + "\"", false},
        StoredEntry{"PathPrefixOnly", wv::kRegSz,
                    "\"C:\\Users\\Ann\\AppData\\Local\\Programs\\Wallvane\"", false},
        StoredEntry{"Empty", wv::kRegSz, "", false},
        StoredEntry{"UnclosedQuote", wv::kRegSz, "\"" + kExe, true},
        StoredEntry{"NotAString", wv::kRegBinary, "\"" + kExe + "\"", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignInEntryTest, NoKeyOrNoValueMeansOff) {
    wv::MemoryRegistry registry;
    EXPECT_FALSE(wv::StartsAtSignIn(registry, kExe));
    // Creates the key without a value, the second way to be off.
    registry.Open(RootKey::CurrentUser, kRunKeyPath, true);
    EXPECT_FALSE(wv::StartsAtSignIn(registry, kExe));
}

TEST(SignInEntryTest, OnWritesTheQuotedPathAndOffDeletesIt) {
    wv::MemoryRegistry registry;
    ASSERT_TRUE(wv::SetStartAtSignIn(registry, kExe, true));
    auto entry = Entry(registry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, wv::kRegSz);
    std::string expected = "\"" + kExe + "\"";
    // size() + 1 takes in the terminating zero that c_str() guarantees.
    EXPECT_EQ(entry->data,
              std::vector<uint8_t>(expected.c_str(), expected.c_str() + expected.size() + 1));
    EXPECT_TRUE(wv::StartsAtSignIn(registry, kExe));

    ASSERT_TRUE(wv::SetStartAtSignIn(registry, kExe, false));
    EXPECT_FALSE(Entry(registry));
    EXPECT_FALSE(wv::StartsAtSignIn(registry, kExe));
    EXPECT_TRUE(wv::SetStartAtSignIn(registry, kExe, false)) << "off twice";
}

TEST(SignInEntryTest, OnReplacesAnotherCopysEntryAndOffLeavesIt) {
    wv::MemoryRegistry registry;
    Store(registry, wv::kRegSz, "\"" + kOtherCopy + "\"");
    // Off succeeds here although it deletes nothing, because the entry names another program.
    EXPECT_TRUE(wv::SetStartAtSignIn(registry, kExe, false));
    ASSERT_TRUE(Entry(registry)) << "another copy's entry was deleted";
    EXPECT_TRUE(wv::StartsAtSignIn(registry, kOtherCopy));

    // Both copies share one value name, so switching one on ends the other's start.
    EXPECT_TRUE(wv::SetStartAtSignIn(registry, kExe, true));
    EXPECT_TRUE(wv::StartsAtSignIn(registry, kExe));
    EXPECT_FALSE(wv::StartsAtSignIn(registry, kOtherCopy));
}

TEST(SignInEntryTest, ARefusingRegistryReportsFailure) {
    wv::MemoryRegistry registry;
    registry.SetUnopenable(RootKey::CurrentUser, kRunKeyPath, true);
    EXPECT_FALSE(wv::SetStartAtSignIn(registry, kExe, true));
    // Lifted again because Store must open the same key; read-only follows only after Store has
    // written.
    registry.SetUnopenable(RootKey::CurrentUser, kRunKeyPath, false);
    Store(registry, wv::kRegSz, "\"" + kExe + "\"");
    registry.SetReadOnly(RootKey::CurrentUser, kRunKeyPath, true);
    // The entry must name kExe: with nothing to delete, off would report success even here.
    EXPECT_FALSE(wv::SetStartAtSignIn(registry, kExe, false));
    EXPECT_TRUE(wv::StartsAtSignIn(registry, kExe));
}

} // namespace
