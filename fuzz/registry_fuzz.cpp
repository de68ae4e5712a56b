// Fuzzes the registry accessors and the loading of the settings over stored
// values of any type and size.
//
// Input: one byte of switches, then records of one value each:
//   name byte: bits 0-2 pick one of the eight settings, bit 3 writes the name
//              in capitals (names ignore case), bit 4 picks a value no setting
//              reads instead;
//   type byte: the registry type as it stands (REG_SZ 1, REG_DWORD 4, ... and
//              types no program defines);
//   two bytes of length (little-endian, cut to what is left), then the data.
// A later record of the same name replaces the earlier one.
// Switches: bit 0 no local application data folder, bit 1 folders cannot be
// created, bit 2 the settings key cannot be opened, bit 3 it is read-only,
// bit 4 the reads flush the key when they close it.
#include "fake_settings_environment.h"
#include "fuzz_check.h"
#include "memory_registry.h"
#include "platform.h"
#include "registry.h"
#include "settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::array<const char*, 8> kNames = {"Interval",    "TempBitmap",   "BackgroundPath",
                                           "RecurseDirs", "ImageTypeBMP", "ImageTypeJPEG",
                                           "OrderRandom", "MultiMon"};

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What the accessors must make of a stored value (or of none).
struct Expected {
    bool isNumber = false;
    uint32_t number = 0;
    bool isString = false; // the default when false
    std::string text;
};

Expected Expect(const wv::RegistryValue* stored) {
    Expected e;
    if (stored == nullptr)
        return e;
    const std::vector<uint8_t>& d = stored->data;
    if (stored->type == wv::kRegDword && d.size() == 4) {
        e.isNumber = true;
        e.number =
            uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16 | uint32_t{d[3]} << 24;
    }
    if (d.empty()) {
        e.isString = true;
    } else if (stored->type == wv::kRegSz || stored->type == wv::kRegExpandSz) {
        e.isString = true;
        for (size_t i = 0; i < d.size() && d[i] != 0; ++i)
            e.text += static_cast<char>(d[i]);
    }
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t switches = data[0];
    size_t pos = 1;

    wv::MemoryRegistry registry;
    std::map<std::string, wv::RegistryValue> stored; // by lower-case name
    {
        const std::unique_ptr<wv::RegistryKey> key =
            registry.Open(wv::RootKey::CurrentUser, wv::kSettingsKey, true);
        FUZZ_CHECK(key != nullptr);
        while (size - pos >= 4) {
            const uint8_t nameByte = data[pos];
            const uint32_t type = data[pos + 1];
            size_t length = data[pos + 2] | size_t{data[pos + 3]} << 8;
            pos += 4;
            length = std::min(length, size - pos);
            std::string name = kNames[nameByte & 7];
            if (nameByte & 0x10)
                name = "Not" + name;
            if (nameByte & 0x08)
                name = Upper(name);
            const std::vector<uint8_t> bytes(data + pos, data + pos + length);
            pos += length;
            FUZZ_CHECK(key->Set(name, type, bytes));
            stored[Lower(name)] = wv::RegistryValue{type, bytes};
        }
    }
    const bool unopenable = (switches & 0x04) != 0;
    if (unopenable)
        registry.SetUnopenable(wv::RootKey::CurrentUser, wv::kSettingsKey, true);
    if (switches & 0x08)
        registry.SetReadOnly(wv::RootKey::CurrentUser, wv::kSettingsKey, true);

    wv::FakeSettingsEnvironment environment;
    if (switches & 0x01)
        environment.localAppDataFolder.clear();
    environment.canCreateFolders = (switches & 0x02) == 0;

    wv::Settings settings;
    settings.IntervalMinutes = -12345; // every field is set by the load
    settings.RecurseDirs = false;
    settings.MultiMon = true;
    wv::LoadSettings(settings, registry, environment);

    // Every value through every accessor, against what the interface
    // documents for its type and size.
    auto reg = std::make_unique<wv::TSafeRegistry>(
        registry, wv::kSettingsKey, false, wv::RootKey::CurrentUser, (switches & 0x10) == 0);
    FUZZ_CHECK(reg->IsOpen() == !unopenable);
    std::map<std::string, Expected> expected;
    for (const char* setting : kNames) {
        for (const std::string& name : {std::string(setting), "Not" + std::string(setting)}) {
            const auto it = stored.find(Lower(name));
            const Expected e = Expect(unopenable || it == stored.end() ? nullptr : &it->second);
            expected[name] = e;
            const int32_t integer = reg->SafeReadInteger(name, -7);
            FUZZ_CHECK(integer == (e.isNumber ? static_cast<int32_t>(e.number) : -7));
            FUZZ_CHECK(reg->SafeReadBool(name, false) == (e.isNumber && e.number != 0));
            FUZZ_CHECK(reg->SafeReadBool(name, true) == (!e.isNumber || e.number != 0));
            const std::string text = reg->SafeReadString(name, "(default)");
            FUZZ_CHECK(text == (e.isString ? e.text : "(default)"));
        }
    }
    reg.reset();

    // The load gives the same, over the defaults.
    const std::string tempDefault = wv::DefaultTempBitmapPath(environment);
    const auto number = [&](const char* name, int32_t fallback) {
        const Expected& e = expected[name];
        return e.isNumber ? static_cast<int32_t>(e.number) : fallback;
    };
    const auto flag = [&](const char* name, bool fallback) {
        const Expected& e = expected[name];
        return e.isNumber ? e.number != 0 : fallback;
    };
    const auto text = [&](const char* name, const std::string& fallback) {
        const Expected& e = expected[name];
        return e.isString ? e.text : fallback;
    };
    FUZZ_CHECK(settings.IntervalMinutes == number("Interval", 10));
    FUZZ_CHECK(settings.TempBitmapPath == text("TempBitmap", tempDefault));
    FUZZ_CHECK(settings.BackgroundPath == text("BackgroundPath", environment.currentDirectory));
    FUZZ_CHECK(settings.RecurseDirs == flag("RecurseDirs", true));
    FUZZ_CHECK(settings.ImageTypeBMP == flag("ImageTypeBMP", true));
    FUZZ_CHECK(settings.ImageTypeJPEG == flag("ImageTypeJPEG", true));
    FUZZ_CHECK(settings.OrderRandom == flag("OrderRandom", true));
    FUZZ_CHECK(settings.MultiMon == flag("MultiMon", false));
    return 0;
}
