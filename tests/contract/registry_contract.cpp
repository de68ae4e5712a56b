#include "registry_contract.h"

#include "fake_settings_environment.h"
#include "registry.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace wv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Dword(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

constexpr const char* kWorkingDirectory = "D:\\Pictures\\Start";
constexpr const char* kAppData = "C:\\Users\\tester\\AppData\\Local";
constexpr const char* kDefaultBitmap = "C:\\Users\\tester\\AppData\\Local\\Wallvane\\wallpaper.bmp";

const char* const kSettingNames[] = {"Interval",      "TempBitmap",  "BackgroundPath",
                                     "MoreFolders",   "RecurseDirs", "ImageTypeBMP",
                                     "ImageTypeJPEG", "OrderRandom", "MultiMon",
                                     "ImageTypePNG",  "PictureSize", "ImageTypeOther"};

Settings DefaultSettings() {
    Settings settings;
    settings.IntervalMinutes = 10;
    settings.TempBitmapPath = kDefaultBitmap;
    settings.BackgroundPath = kWorkingDirectory;
    settings.RecurseDirs = true;
    settings.ImageTypeBMP = true;
    settings.ImageTypeJPEG = true;
    settings.OrderRandom = true;
    settings.MultiMon = false;
    settings.ImageTypePNG = true;
    settings.ImageTypeOther = true;
    return settings;
}

// Settings that differ from the defaults in every field.
Settings SampleSettings() {
    Settings settings;
    settings.IntervalMinutes = 45;
    settings.TempBitmapPath = "E:\\tmp\\wall.bmp";
    settings.BackgroundPath = "E:\\Photos";
    settings.MoreFolders = {"F:\\Art", "\\\\nas\\share"};
    settings.RecurseDirs = false;
    settings.ImageTypeBMP = false;
    settings.ImageTypeJPEG = true;
    settings.OrderRandom = false;
    settings.MultiMon = true;
    settings.ImageTypePNG = false;
    settings.PictureSize = PictureSizing::Fit;
    settings.ImageTypeOther = false;
    return settings;
}

void ExpectSettings(const Settings& expected, const Settings& actual) {
    EXPECT_EQ(expected.IntervalMinutes, actual.IntervalMinutes);
    EXPECT_EQ(expected.TempBitmapPath, actual.TempBitmapPath);
    EXPECT_EQ(expected.BackgroundPath, actual.BackgroundPath);
    EXPECT_EQ(expected.MoreFolders, actual.MoreFolders);
    EXPECT_EQ(expected.RecurseDirs, actual.RecurseDirs);
    EXPECT_EQ(expected.ImageTypeBMP, actual.ImageTypeBMP);
    EXPECT_EQ(expected.ImageTypeJPEG, actual.ImageTypeJPEG);
    EXPECT_EQ(expected.OrderRandom, actual.OrderRandom);
    EXPECT_EQ(expected.MultiMon, actual.MultiMon);
    EXPECT_EQ(expected.ImageTypePNG, actual.ImageTypePNG);
    EXPECT_EQ(expected.PictureSize, actual.PictureSize);
    EXPECT_EQ(expected.ImageTypeOther, actual.ImageTypeOther);
}

class RegistryContract : public ::testing::Test {
protected:
    void SetUp() override {
        registry = MakeContractRegistry();
        ResetContractRegistry(*registry);
        environment.currentDirectory = kWorkingDirectory;
        environment.localAppDataFolder = kAppData;
    }

    void TearDown() override { ResetContractRegistry(*registry); }

    // Writes a raw value into the program's key, creating the key.
    void Store(const std::string& name, uint32_t type, const Bytes& data) {
        auto key = registry->Open(RootKey::CurrentUser, kSettingsKey, true);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->Set(name, type, data)) << name;
    }

    std::optional<RegistryValue> Stored(const std::string& name) {
        auto key = registry->Open(RootKey::CurrentUser, kSettingsKey, false);
        RegistryValue value;
        if (!key || !key->Query(name, value))
            return std::nullopt;
        return value;
    }

    bool KeyExists() {
        return registry->Open(RootKey::CurrentUser, kSettingsKey, false) != nullptr;
    }

    Settings Load() {
        Settings settings = SampleSettings();
        LoadSettings(settings, *registry, environment);
        return settings;
    }

    std::unique_ptr<Registry> registry;
    FakeSettingsEnvironment environment;
};

TEST_F(RegistryContract, MissingKeyIsCreatedEmptyAndLoadsTheDefaults) {
    ASSERT_FALSE(KeyExists());
    ExpectSettings(DefaultSettings(), Load());
    EXPECT_TRUE(KeyExists());
    for (const char* name : kSettingNames)
        EXPECT_FALSE(Stored(name)) << name;
}

// What each accessor makes of each kind of stored value.
TEST_F(RegistryContract, AccessorsAcceptOnlyTheirStoredTypes) {
    struct Case {
        const char* label;
        uint32_t type;
        Bytes data;
        std::optional<int32_t> integer; // nullopt: the default
        std::optional<bool> boolean;
        std::optional<std::string> text;
    };
    const std::string def = "<default>";
    const Case cases[] = {
        {"dword 7", kRegDword, Dword(7), 7, true, std::nullopt},
        {"dword 0", kRegDword, Dword(0), 0, false, std::nullopt},
        {"dword 2", kRegDword, Dword(2), 2, true, std::nullopt},
        {"dword -5", kRegDword, Dword(static_cast<uint32_t>(-5)), -5, true, std::nullopt},
        {"dword of 8 bytes", kRegDword, Bytes{1, 0, 0, 0, 0, 0, 0, 0}, {}, {}, {}},
        {"dword of 2 bytes", kRegDword, Bytes{1, 0}, {}, {}, {}},
        {"dword without data", kRegDword, Bytes{}, {}, {}, ""},
        {"sz", kRegSz, Text("15\0"sv), {}, {}, "15"},
        {"sz 1", kRegSz, Text("1\0"sv), {}, {}, "1"},
        {"empty sz", kRegSz, Text("\0"sv), {}, {}, ""},
        {"sz without data", kRegSz, Bytes{}, {}, {}, ""},
        {"sz with a zero inside", kRegSz, Text("ab\0cd\0"sv), {}, {}, "ab"},
        {"sz without terminator", kRegSz, Text("abc"sv), {}, {}, "abc"},
        {"expand sz", kRegExpandSz, Text("%TEMP%\\x\0"sv), {}, {}, "%TEMP%\\x"},
        {"binary of 8 bytes", kRegBinary, Bytes{10, 0, 0, 0, 0, 0, 0, 0}, {}, {}, {}},
        {"binary of 4 bytes", kRegBinary, Dword(10), {}, {}, {}},
        {"binary text", kRegBinary, Text("abc\0"sv), {}, {}, {}},
        {"binary without data", kRegBinary, Bytes{}, {}, {}, ""},
        {"big-endian dword", kRegDwordBigEndian, Bytes{0, 0, 0, 1}, {}, {}, {}},
        {"qword", kRegQword, Bytes{1, 0, 0, 0, 0, 0, 0, 0}, {}, {}, {}},
        {"multi sz", kRegMultiSz, Text("a\0b\0\0"sv), {}, {}, {}},
        {"none with data", kRegNone, Dword(1), {}, {}, {}},
        {"none without data", kRegNone, Bytes{}, {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Store("Probe", c.type, c.data);
        TSafeRegistry reg(*registry, kSettingsKey, false);
        ASSERT_TRUE(reg.IsOpen());
        EXPECT_EQ(c.integer.value_or(-77), reg.SafeReadInteger("Probe", -77));
        EXPECT_EQ(c.integer.value_or(123456), reg.SafeReadInteger("Probe", 123456));
        EXPECT_EQ(c.boolean.value_or(true), reg.SafeReadBool("Probe", true));
        EXPECT_EQ(c.boolean.value_or(false), reg.SafeReadBool("Probe", false));
        EXPECT_EQ(c.text.value_or(def), reg.SafeReadString("Probe", def));
    }
}

// What the list accessor makes of each kind of stored value: only REG_MULTI_SZ is a list.
TEST_F(RegistryContract, TheListAccessorReadsMultiStringsOnly) {
    using Strings = std::vector<std::string>;
    const Strings def = {"<default>"};
    const struct {
        const char* label;
        uint32_t type;
        Bytes data;
        std::optional<Strings> strings; // nullopt: the default
    } cases[] = {
        {"two", kRegMultiSz, Text("C:\\a\0D:\\b\0\0"sv), Strings{"C:\\a", "D:\\b"}},
        {"one", kRegMultiSz, Text("C:\\a\0\0"sv), Strings{"C:\\a"}},
        {"empty list", kRegMultiSz, Text("\0"sv), Strings{}},
        {"empty list of two zeros", kRegMultiSz, Text("\0\0"sv), Strings{}},
        {"without data", kRegMultiSz, Bytes{}, Strings{}},
        {"without the list's end", kRegMultiSz, Text("a\0b\0"sv), Strings{"a", "b"}},
        {"without any end", kRegMultiSz, Text("a\0b"sv), Strings{"a", "b"}},
        {"an empty string ends the list", kRegMultiSz, Text("a\0\0b\0\0"sv), Strings{"a"}},
        {"sz", kRegSz, Text("C:\\a\0"sv), std::nullopt},
        {"dword", kRegDword, Dword(1), std::nullopt},
        {"binary", kRegBinary, Text("a\0\0"sv), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Store("Probe", c.type, c.data);
        TSafeRegistry reg(*registry, kSettingsKey, false);
        ASSERT_TRUE(reg.IsOpen());
        EXPECT_EQ(c.strings.value_or(def), reg.SafeReadStrings("Probe", def));
    }
    TSafeRegistry reg(*registry, kSettingsKey, false);
    EXPECT_EQ(reg.SafeReadStrings("Missing", def), def);
    TSafeRegistry missingKey(*registry, std::string(kSettingsKey) + "\\Missing", false);
    EXPECT_EQ(missingKey.SafeReadStrings("Probe", def), def);
    EXPECT_FALSE(missingKey.SafeWriteStrings("Probe", {"x"}));
}

TEST_F(RegistryContract, NoOpenKeyOrAMissingValueGivesTheDefault) {
    Store("Other", kRegDword, Dword(1));
    const auto expectDefaults = [](TSafeRegistry& reg, const char* name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(-77, reg.SafeReadInteger(name, -77));
        EXPECT_TRUE(reg.SafeReadBool(name, true));
        EXPECT_FALSE(reg.SafeReadBool(name, false));
        EXPECT_EQ("dflt", reg.SafeReadString(name, "dflt"));
    };
    TSafeRegistry missingKey(*registry, std::string(kSettingsKey) + "\\Missing", false);
    EXPECT_FALSE(missingKey.IsOpen());
    expectDefaults(missingKey, "Other"); // stored, but in another key
    TSafeRegistry reg(*registry, kSettingsKey, false);
    ASSERT_TRUE(reg.IsOpen());
    expectDefaults(reg, "Missing");
}

TEST_F(RegistryContract, WritesWithNoOpenKeyFail) {
    Store("Other", kRegDword, Dword(1));
    TSafeRegistry reg(*registry, std::string(kSettingsKey) + "\\Missing", false);
    EXPECT_FALSE(reg.IsOpen());
    EXPECT_FALSE(reg.SafeWriteInteger("Other", 2));
    EXPECT_FALSE(reg.SafeWriteString("Other", "x"));
    EXPECT_FALSE(reg.SafeWriteBool("Other", false));
    EXPECT_FALSE(reg.DeleteValue("Other"));
    const auto stored = Stored("Other");
    ASSERT_TRUE(stored);
    EXPECT_EQ(Dword(1), stored->data);
}

TEST_F(RegistryContract, WritersStoreExactTypesAndBytes) {
    struct Case {
        const char* label;
        std::function<bool(TSafeRegistry&)> write;
        uint32_t type;
        Bytes data;
    };
    const Case cases[] = {
        {"integer 0", [](TSafeRegistry& r) { return r.SafeWriteInteger("V", 0); }, kRegDword,
         Dword(0)},
        {"integer -5", [](TSafeRegistry& r) { return r.SafeWriteInteger("V", -5); }, kRegDword,
         Bytes{0xFB, 0xFF, 0xFF, 0xFF}},
        {"integer 5000", [](TSafeRegistry& r) { return r.SafeWriteInteger("V", 5000); }, kRegDword,
         Bytes{0x88, 0x13, 0, 0}},
        {"bool true", [](TSafeRegistry& r) { return r.SafeWriteBool("V", true); }, kRegDword,
         Dword(1)},
        {"bool false", [](TSafeRegistry& r) { return r.SafeWriteBool("V", false); }, kRegDword,
         Dword(0)},
        {"string", [](TSafeRegistry& r) { return r.SafeWriteString("V", "C:\\pics"); }, kRegSz,
         Text("C:\\pics\0"sv)},
        {"empty string", [](TSafeRegistry& r) { return r.SafeWriteString("V", ""); }, kRegSz,
         Text("\0"sv)},
        {"strings",
         [](TSafeRegistry& r) {
             return r.SafeWriteStrings("V", {"C:\\a", "D:\\b c"});
         },
         kRegMultiSz, Text("C:\\a\0D:\\b c\0\0"sv)},
        {"no strings", [](TSafeRegistry& r) { return r.SafeWriteStrings("V", {}); }, kRegMultiSz,
         Text("\0"sv)},
        {"empty strings left out",
         [](TSafeRegistry& r) {
             return r.SafeWriteStrings("V", {"", "a", ""});
         },
         kRegMultiSz, Text("a\0\0"sv)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each write replaces a value of another type.
        Store("V", c.type == kRegDword ? kRegSz : kRegDword, Text("old\0"sv));
        {
            TSafeRegistry reg(*registry, kSettingsKey, false);
            ASSERT_TRUE(reg.IsOpen());
            EXPECT_TRUE(c.write(reg));
        }
        const auto stored = Stored("V");
        ASSERT_TRUE(stored);
        EXPECT_EQ(c.type, stored->type);
        EXPECT_EQ(c.data, stored->data);
    }
}

TEST_F(RegistryContract, OpeningWithoutCreateFailsForAMissingKeyAndWithCreateMakesIt) {
    EXPECT_FALSE(TSafeRegistry(*registry, kSettingsKey, false).IsOpen());
    EXPECT_FALSE(KeyExists());
    TSafeRegistry reg(*registry, kSettingsKey, true);
    ASSERT_TRUE(reg.IsOpen());
    EXPECT_TRUE(KeyExists());
    EXPECT_FALSE(TSafeRegistry(*registry, std::string(kSettingsKey) + "\\Missing", false).IsOpen());
    EXPECT_TRUE(reg.SafeWriteInteger("Interval", 3));
    EXPECT_EQ(Dword(3), Stored("Interval").value().data);
}

TEST_F(RegistryContract, KeyPathsAndValueNamesIgnoreCase) {
    auto key = registry->Open(RootKey::CurrentUser, "SOFTWARE\\kestrow\\WALLVANE", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->Set("INTERVAL", kRegDword, Dword(25)));
    ASSERT_TRUE(key->Set("multimon", kRegDword, Dword(1)));
    Settings expected = DefaultSettings();
    expected.IntervalMinutes = 25;
    expected.MultiMon = true;
    ExpectSettings(expected, Load());
}

TEST_F(RegistryContract, DeleteValueReportsWhetherTheValueWasThere) {
    Store("ResetTile", kRegDword, Dword(1));
    TSafeRegistry reg(*registry, kSettingsKey, false);
    ASSERT_TRUE(reg.IsOpen());
    EXPECT_TRUE(reg.DeleteValue("RESETTILE"));
    EXPECT_FALSE(Stored("ResetTile"));
    EXPECT_FALSE(reg.DeleteValue("ResetTile"));
}

TEST_F(RegistryContract, AKeyDeletedWhileOpenRefusesFurtherWork) {
    Store("Interval", kRegDword, Dword(5));
    auto key = registry->Open(RootKey::CurrentUser, kSettingsKey, false);
    ASSERT_TRUE(key);
    ResetContractRegistry(*registry);
    RegistryValue value;
    EXPECT_FALSE(key->Query("Interval", value));
    EXPECT_FALSE(key->Set("Interval", kRegDword, Dword(6)));
    EXPECT_FALSE(KeyExists());
}

// Each row stores one value, loads, and states how the result differs from the defaults.
TEST_F(RegistryContract, LoadSettingsTakesWhatTheKeyHoldsUnchecked) {
    struct Case {
        const char* label;
        const char* name;
        uint32_t type;
        Bytes data;
        std::function<void(Settings&)> expect;
    };
    const Case cases[] = {
        {"interval 0", "Interval", kRegDword, Dword(0), [](Settings& s) { s.IntervalMinutes = 0; }},
        {"interval -5", "Interval", kRegDword, Dword(static_cast<uint32_t>(-5)),
         [](Settings& s) { s.IntervalMinutes = -5; }},
        {"interval 5000", "Interval", kRegDword, Dword(5000),
         [](Settings& s) { s.IntervalMinutes = 5000; }},
        {"interval as text", "Interval", kRegSz, Text("15\0"sv), [](Settings&) {}},
        {"interval as 8 binary bytes", "Interval", kRegBinary, Bytes{15, 0, 0, 0, 0, 0, 0, 0},
         [](Settings&) {}},
        {"bool dword 2", "MultiMon", kRegDword, Dword(2), [](Settings& s) { s.MultiMon = true; }},
        {"bool dword 0", "RecurseDirs", kRegDword, Dword(0),
         [](Settings& s) { s.RecurseDirs = false; }},
        {"bool as text 1", "MultiMon", kRegSz, Text("1\0"sv), [](Settings&) {}},
        {"bool as text 0", "OrderRandom", kRegSz, Text("0\0"sv), [](Settings&) {}},
        {"bmp off", "ImageTypeBMP", kRegDword, Dword(0),
         [](Settings& s) { s.ImageTypeBMP = false; }},
        {"jpeg off", "ImageTypeJPEG", kRegDword, Dword(0),
         [](Settings& s) { s.ImageTypeJPEG = false; }},
        {"png off", "ImageTypePNG", kRegDword, Dword(0),
         [](Settings& s) { s.ImageTypePNG = false; }},
        {"png as text 0", "ImageTypePNG", kRegSz, Text("0\0"sv), [](Settings&) {}},
        {"other formats off", "ImageTypeOther", kRegDword, Dword(0),
         [](Settings& s) { s.ImageTypeOther = false; }},
        {"other formats as text 0", "ImageTypeOther", kRegSz, Text("0\0"sv), [](Settings&) {}},
        {"expand sz kept literal", "BackgroundPath", kRegExpandSz, Text("%TEMP%\\x\0"sv),
         [](Settings& s) { s.BackgroundPath = "%TEMP%\\x"; }},
        {"path as dword", "BackgroundPath", kRegDword, Dword(1), [](Settings&) {}},
        {"more folders", "MoreFolders", kRegMultiSz, Text("F:\\Art\0G:\\\0\0"sv),
         [](Settings& s) {
             s.MoreFolders = {"F:\\Art", "G:\\"};
         }},
        {"more folders as sz", "MoreFolders", kRegSz, Text("F:\\Art\0"sv), [](Settings&) {}},
        {"empty path", "BackgroundPath", kRegSz, Text("\0"sv),
         [](Settings& s) { s.BackgroundPath = ""; }},
        {"path with a zero inside", "BackgroundPath", kRegSz, Text("C:\\a\0C:\\b\0"sv),
         [](Settings& s) { s.BackgroundPath = "C:\\a"; }},
        {"stored bitmap path used as stored", "TempBitmap", kRegSz,
         Text("relative\\..\\Wall.BMP\0"sv),
         [](Settings& s) { s.TempBitmapPath = "relative\\..\\Wall.BMP"; }},
        {"bitmap path as binary", "TempBitmap", kRegBinary, Text("X:\\w.bmp\0"sv),
         [](Settings&) {}},
        {"picture size fill", "PictureSize", kRegDword, Dword(1),
         [](Settings& s) { s.PictureSize = PictureSizing::Fill; }},
        {"picture size fit", "PictureSize", kRegDword, Dword(2),
         [](Settings& s) { s.PictureSize = PictureSizing::Fit; }},
        {"picture size span", "PictureSize", kRegDword, Dword(3),
         [](Settings& s) { s.PictureSize = PictureSizing::Span; }},
        {"picture size past the last", "PictureSize", kRegDword, Dword(4), [](Settings&) {}},
        {"picture size negative", "PictureSize", kRegDword, Dword(static_cast<uint32_t>(-1)),
         [](Settings&) {}},
        {"picture size as text", "PictureSize", kRegSz, Text("1\0"sv), [](Settings&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResetContractRegistry(*registry);
        Store(c.name, c.type, c.data);
        Settings expected = DefaultSettings();
        c.expect(expected);
        ExpectSettings(expected, Load());
        // Loading never repairs what it read.
        const auto stored = Stored(c.name);
        ASSERT_TRUE(stored);
        EXPECT_EQ(c.type, stored->type);
        EXPECT_EQ(c.data, stored->data);
    }
}

TEST_F(RegistryContract, SaveSettingsWritesEveryValueWithItsType) {
    Store("Interval", kRegSz, Text("15\0"sv)); // the wrong type is overwritten
    SaveSettings(SampleSettings(), *registry);
    const struct {
        const char* name;
        uint32_t type;
        Bytes data;
    } expected[] = {
        {"Interval", kRegDword, Dword(45)},
        {"TempBitmap", kRegSz, Text("E:\\tmp\\wall.bmp\0"sv)},
        {"BackgroundPath", kRegSz, Text("E:\\Photos\0"sv)},
        {"MoreFolders", kRegMultiSz, Text("F:\\Art\0\\\\nas\\share\0\0"sv)},
        {"RecurseDirs", kRegDword, Dword(0)},
        {"ImageTypeBMP", kRegDword, Dword(0)},
        {"ImageTypeJPEG", kRegDword, Dword(1)},
        {"OrderRandom", kRegDword, Dword(0)},
        {"MultiMon", kRegDword, Dword(1)},
        {"ImageTypePNG", kRegDword, Dword(0)},
        {"PictureSize", kRegDword, Dword(2)},
        {"ImageTypeOther", kRegDword, Dword(0)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const auto stored = Stored(e.name);
        ASSERT_TRUE(stored);
        EXPECT_EQ(e.type, stored->type);
        EXPECT_EQ(e.data, stored->data);
    }
    ExpectSettings(SampleSettings(), Load());
}

TEST_F(RegistryContract, ResetTileSurvivesLoadsAndSaves) {
    Store("ResetTile", kRegDword, Dword(1));
    for (int round = 0; round < 2; ++round) {
        Load();
        SaveSettings(DefaultSettings(), *registry);
    }
    const auto stored = Stored("ResetTile");
    ASSERT_TRUE(stored);
    EXPECT_EQ(kRegDword, stored->type);
    EXPECT_EQ(Dword(1), stored->data);
}

TEST_F(RegistryContract, AnUnopenableKeyGivesDefaultsAndSilentFailures) {
    if (!MakeContractKeyUnopenable(*registry))
        GTEST_SKIP() << "this registry cannot make a key refuse full access";
    ASSERT_FALSE(registry->Open(RootKey::CurrentUser, kSettingsKey, true));

    TSafeRegistry reg(*registry, kSettingsKey, true);
    EXPECT_FALSE(reg.IsOpen());
    EXPECT_FALSE(reg.SafeWriteInteger("Interval", 3));
    EXPECT_FALSE(reg.SafeWriteString("TempBitmap", "x"));
    EXPECT_FALSE(reg.SafeWriteBool("MultiMon", true));
    EXPECT_EQ(-77, reg.SafeReadInteger("Interval", -77));

    ExpectSettings(DefaultSettings(), Load());
    SaveSettings(SampleSettings(), *registry);
    ExpectSettings(DefaultSettings(), Load());
}

} // namespace
} // namespace wv
