// TSafeRegistry's key handling, and the in-memory registry's own rules, which the
// shared registry contract cannot reach from the Windows side.
#include "memory_registry.h"
#include "registry.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(TSafeRegistry, ClosingFlushesOnlyWithLazyWriteOff) {
    struct Case {
        const char* label;
        bool lazy;
        int flushes; // when the object closes its key
    };
    for (const Case& c : {Case{"lazy", true, 0}, Case{"not lazy", false, 1}}) {
        SCOPED_TRACE(c.label);
        MemoryRegistry registry;
        {
            TSafeRegistry missing(registry, "Missing", false, RootKey::CurrentUser, c.lazy);
            EXPECT_FALSE(missing.IsOpen());
        }
        EXPECT_EQ(0, registry.FlushCount()); // nothing open: nothing to flush
        {
            TSafeRegistry reg(registry, "A", true, RootKey::CurrentUser, c.lazy);
            ASSERT_TRUE(reg.IsOpen());
            EXPECT_TRUE(reg.SafeWriteInteger("V", 1));
            EXPECT_EQ(0, registry.FlushCount());
        }
        EXPECT_EQ(c.flushes, registry.FlushCount());
    }
}

TEST(TSafeRegistry, RootKeyChoosesTheTree) {
    MemoryRegistry registry;
    {
        TSafeRegistry reg(registry, "Software\\X", true, RootKey::LocalMachine);
        ASSERT_TRUE(reg.IsOpen());
        EXPECT_TRUE(reg.SafeWriteInteger("V", 1));
    }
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
