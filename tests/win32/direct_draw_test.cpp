// DirectDraw loaded at run time, and the guards of a timed change on this system.
#include "direct_draw.h"
#include "main_wnd_services.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

// A DirectDraw object made before a display-mode change: it answers DDERR_WRONGMODE until
// it is made again, as Windows answers (Wine answers DD_OK after a mode change). The
// object made afresh answers freshAnswer, or the real object's answer when a real one is
// given.
class StaleDirectDraw : public CooperationProbe {
public:
    explicit StaleDirectDraw(CooperationProbe* real = nullptr) : real_(real) {}

    bool createSucceeds = true;
    HRESULT freshAnswer = DD_OK;
    int creations = 0;
    int questions = 0;

    bool Create() override {
        ++creations;
        made_ = real_ != nullptr ? real_->Create() : createSucceeds;
        return made_;
    }
    HRESULT TestCooperativeLevel() override {
        ++questions;
        // Without an object, as after a failed Create, DirectDraw answers as a stale one.
        if (creations == 0 || !made_) {
            return DDERR_WRONGMODE;
        }
        return real_ != nullptr ? real_->TestCooperativeLevel() : freshAnswer;
    }

private:
    CooperationProbe* real_;
    bool made_ = false;
};

TEST(DirectDrawTest, CreatesWithIDirectDraw4AndNormalCooperation) {
    DirectDraw directDraw;
    ASSERT_TRUE(directDraw.Create());
    EXPECT_TRUE(directDraw.HasDirectDraw4());
    EXPECT_EQ(directDraw.TestCooperativeLevel(), DD_OK);
}

TEST(DirectDrawTest, FailsWithoutTheLibraryOrItsEntryPoint) {
    DirectDraw missing("wallvane_no_such_ddraw.dll");
    EXPECT_FALSE(missing.Create());
    // Without an object the guard is told to make it again.
    EXPECT_EQ(missing.TestCooperativeLevel(), DDERR_WRONGMODE);
    DirectDraw notDirectDraw("kernel32.dll");
    EXPECT_FALSE(notDirectDraw.Create());
}

// Each case: the fake's behaviour, the guard's answer to the first timed change and to the
// next one, and how often the object was made for them.
TEST(DirectDrawTest, WrongModeMakesTheObjectAfreshAndItsAnswerCounts) {
    struct Case {
        const char* name;
        bool createSucceeds;
        HRESULT freshAnswer;
        bool first, second;
        int creations;
    };
    const Case cases[] = {
        {"fresh object fine", true, DD_OK, true, true, 1},
        {"fresh object busy", true, DDERR_EXCLUSIVEMODEALREADYSET, false, false, 1},
        {"re-creation fails, tried again", false, DD_OK, false, false, 2},
    };
    for (const Case& c : cases) {
        StaleDirectDraw directDraw;
        directDraw.createSucceeds = c.createSucceeds;
        directDraw.freshAnswer = c.freshAnswer;
        SystemMainWndServices services(directDraw);
        EXPECT_EQ(services.DisplayReady(), c.first) << c.name;
        EXPECT_EQ(services.DisplayReady(), c.second) << c.name;
        EXPECT_EQ(directDraw.creations, c.creations) << c.name;
    }
}

// Any answer other than DD_OK and DDERR_WRONGMODE says no without making the object again.
TEST(DirectDrawTest, OtherRefusalsSkipTheChangeWithoutRecreation) {
    for (HRESULT answer : {DDERR_EXCLUSIVEMODEALREADYSET, DDERR_NOEXCLUSIVEMODE, E_FAIL}) {
        StaleDirectDraw directDraw;
        directDraw.Create();
        directDraw.freshAnswer = answer;
        EXPECT_FALSE(DirectDrawAllowsChange(directDraw)) << std::hex << answer;
        EXPECT_EQ(directDraw.creations, 1) << std::hex << answer;
    }
}

// The re-creation path on the real DirectDraw: the object made again answers DD_OK.
TEST(DirectDrawTest, RecreationYieldsAWorkingInterface) {
    DirectDraw real;
    StaleDirectDraw directDraw(&real);
    SystemMainWndServices services(directDraw);
    EXPECT_TRUE(services.DisplayReady());
    EXPECT_EQ(directDraw.creations, 1);
    EXPECT_TRUE(real.HasDirectDraw4());
    // Made a second time over the first object, it works as well.
    ASSERT_TRUE(real.Create());
    EXPECT_TRUE(real.HasDirectDraw4());
    EXPECT_EQ(real.TestCooperativeLevel(), DD_OK);
}

TEST(DirectDrawTest, TheGuardsLetAChangeThroughOnAnIdleLocalDesktop) {
    SystemMainWndServices services;
    ASSERT_TRUE(services.StartDirectDraw());
    EXPECT_TRUE(services.DisplayReady());
    EXPECT_FALSE(services.RemoteSession());
    EXPECT_FALSE(services.UserBusy());
}

} // namespace
} // namespace wv
