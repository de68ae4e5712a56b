// DirectDraw loaded at run time, and the guards of a timed change on this system.
#include "change_guards.h"
#include "direct_draw.h"
#include "main_wnd_services.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(DirectDrawTest, CreatesWithIDirectDraw4AndNormalCooperation) {
    DirectDraw directDraw;
    ASSERT_TRUE(directDraw.Create());
    EXPECT_TRUE(directDraw.HasDirectDraw4());
    EXPECT_EQ(directDraw.TestCooperativeLevel(), DD_OK);
}

TEST(DirectDrawTest, FailsWithoutTheLibraryOrItsEntryPoint) {
    DirectDraw missing("wallvane_no_such_ddraw.dll");
    EXPECT_FALSE(missing.Create());
    // Without an object it answers as an object of a stale display mode would.
    EXPECT_EQ(missing.TestCooperativeLevel(), DDERR_WRONGMODE);
    DirectDraw notDirectDraw("kernel32.dll");
    EXPECT_FALSE(notDirectDraw.Create());
}

TEST(DirectDrawTest, TheGuardsLetAChangeThroughOnAnIdleLocalDesktop) {
    SystemMainWndServices services;
    ASSERT_TRUE(services.DirectDrawAvailable());
    SystemChangeGuards guards;
    // Each question creates DirectDraw afresh. (Wine keeps ddraw.dll mapped after its last
    // FreeLibrary, so whether it was unloaded cannot be seen here.)
    EXPECT_TRUE(guards.DisplayReady());
    EXPECT_TRUE(guards.DisplayReady());
    EXPECT_FALSE(guards.RemoteSession());
    EXPECT_FALSE(guards.UserBusy());
}

} // namespace
} // namespace wv
