// TRegistry's key handling, and the in-memory registry's own rules, which the
// shared registry contract cannot reach from the Windows side.
#include "memory_registry.h"
#include "registry.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(TRegistry, ClosingFlushesOnlyWithLazyWriteOff) {
    struct Case {
        const char* label;
        bool lazy;
        int flushesPerClose; // for each close: by CloseKey, a later OpenKey, the destructor
    };
    for (const Case& c : {Case{"lazy", true, 0}, Case{"not lazy", false, 1}}) {
        SCOPED_TRACE(c.label);
        MemoryRegistry registry;
        {
            TRegistry reg(registry);
            reg.LazyWrite = c.lazy;
            reg.CloseKey(); // nothing open: nothing to flush
            EXPECT_EQ(0, registry.FlushCount());
            ASSERT_TRUE(reg.OpenKey("A", true));
            reg.CloseKey();
            EXPECT_EQ(c.flushesPerClose, registry.FlushCount());
            ASSERT_TRUE(reg.OpenKey("A", false));
            ASSERT_TRUE(reg.OpenKey("B", true)); // closes A
            EXPECT_EQ(2 * c.flushesPerClose, registry.FlushCount());
            EXPECT_FALSE(reg.OpenKey("Missing", false)); // B stays open
            EXPECT_EQ(2 * c.flushesPerClose, registry.FlushCount());
        }
        EXPECT_EQ(3 * c.flushesPerClose, registry.FlushCount());
    }
}

TEST(TRegistry, RootKeyChoosesTheTree) {
    MemoryRegistry registry;
    TSafeRegistry reg(registry);
    reg.RootKey = RootKey::LocalMachine;
    ASSERT_TRUE(reg.OpenKey("Software\\X", true));
    EXPECT_TRUE(reg.SafeWriteInteger("V", 1));
    reg.CloseKey();
    EXPECT_TRUE(registry.KeyExists(RootKey::LocalMachine, "software\\x"));
    EXPECT_FALSE(registry.KeyExists(RootKey::CurrentUser, "Software\\X"));
}

TEST(MemoryRegistry, PathsWithAnEmptyKeyNameFail) {
    MemoryRegistry registry;
    for (const char* path : {"\\Software", "Software\\\\X", "Software\\"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(registry.Open(RootKey::CurrentUser, path, true));
    }
    EXPECT_FALSE(registry.KeyExists(RootKey::CurrentUser, "Software"));
    EXPECT_TRUE(registry.Open(RootKey::CurrentUser, "", false)); // the root itself
}

TEST(MemoryRegistry, ReadOnlyAndUnopenableCoverTheSubtree) {
    MemoryRegistry registry;
    auto before = registry.Open(RootKey::CurrentUser, "A\\B", true);
    ASSERT_TRUE(before->Set("V", kRegDword, {1, 0, 0, 0}));

    registry.SetReadOnly(RootKey::CurrentUser, "a", true);
    auto key = registry.Open(RootKey::CurrentUser, "A\\B\\C", true);
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->Set("V", kRegDword, {2, 0, 0, 0}));
    EXPECT_FALSE(before->Set("V", kRegDword, {2, 0, 0, 0}));
    EXPECT_FALSE(before->Delete("V"));
    RegistryValue value;
    ASSERT_TRUE(before->Query("v", value));
    EXPECT_EQ(1, value.data[0]);
    registry.SetReadOnly(RootKey::CurrentUser, "a", false);
    EXPECT_TRUE(before->Delete("V"));

    registry.SetUnopenable(RootKey::CurrentUser, "A\\b", true);
    EXPECT_FALSE(registry.Open(RootKey::CurrentUser, "A\\B", false));
    EXPECT_FALSE(registry.Open(RootKey::CurrentUser, "A\\B\\New", true));
    EXPECT_FALSE(registry.KeyExists(RootKey::CurrentUser, "A\\B\\New"));
    EXPECT_TRUE(registry.Open(RootKey::CurrentUser, "A\\Bc", true)); // a sibling, not below
    registry.SetUnopenable(RootKey::CurrentUser, "A\\b", false);
    EXPECT_TRUE(registry.Open(RootKey::CurrentUser, "A\\B", false));
}

} // namespace
} // namespace wv
