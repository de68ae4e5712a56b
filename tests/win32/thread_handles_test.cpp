// The composition's threads under Windows (the displays' pictures drawn at
// once, each with its second thread): the handles of the process stay as
// they are over hundreds of threaded compositions, so that nothing the
// locks, the conditions or the threads take outlives them (std::mutex over
// winpthreads kept an event handle for every lock once contended).
#include "catalogue.h"
#include "desktop_registry.h"
#include "engine_fixture.h"
#include "error.h"
#include "jpeg_fixtures.h"
#include "system_handle_list.h"
#include "threaded_sink.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace wv {
namespace {

// The handles this process holds: GetProcessHandleCount, or, where that answers nothing, the
// entries of the system's handle list that this process owns. -1 when neither can be had.
long HandleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) {
        return static_cast<long>(count);
    }
    return CountHandlesInSystemList(GetCurrentProcessId());
}

// The count sees a handle that is kept: an event made and not yet closed.
TEST(ThreadHandles, TheCountSeesAKeptHandle) {
    const long before = HandleCount();
    ASSERT_GT(before, 0);
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(before + 1, HandleCount());
    CloseHandle(event);
    EXPECT_EQ(before, HandleCount());
}

TEST(ThreadHandles, StayFlatOverManyThreadedCompositions) {
    MemoryEngine world;
    Catalogue catalogue{world.text};
    world.settings.BackgroundPath = "C:\\Pictures";
    world.settings.TempBitmapPath = "C:\\Temp\\wallvane.bmp";
    world.settings.OrderRandom = false;
    world.settings.MultiMon = true;
    world.files.AddFolder("C:\\Temp");
    world.SetString(kColorsKey, "Background", "58 110 165");
    world.SetString(kDesktopKey, "TileWallpaper", "0");
    world.displays.AddDisplay(0, 0, 160, 120);
    world.displays.AddDisplay(160, 0, 120, 160);
    world.displays.AddDisplay(-100, 0, 100, 80);
    world.displays.FitVirtualScreen();
    world.engine.PicturesAtOnce = 3;
    // Pictures of a few hundred rows, small enough that the two threads
    // keep waiting for each other: the row buffers fill and run empty.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        const uint32_t width = name[0] == 'b' ? 300 : 800, height = name[0] == 'c' ? 900 : 600;
        world.files.AddFile(std::string("C:\\Pictures\\") + name,
                            MakeJpeg(width, height, JpegColor::Color,
                                     PhotoLikePicture(width, height), {.quality = 85}));
        catalogue.Add(name);
    }
    // A bitmap cut short, whose display is left in the desktop colour, and a
    // file named as a JPEG that is none, which ends the composition from its
    // thread.
    world.files.AddFile("C:\\Pictures\\d.bmp", {'B', 'M', 1, 2, 3});
    catalogue.Add("d.bmp");
    world.files.AddFile("C:\\Pictures\\e.jpg", {'n', 'o', 'n', 'e'});
    catalogue.Add("e.jpg");
    const PictureSizing sizes[] = {PictureSizing::Fill, PictureSizing::Fit, PictureSizing::Centre};
    int compositions = 0, failures = 0;
    const auto compose = [&] {
        world.settings.PictureSize = sizes[compositions % 3];
        // Three pictures in a row of the five: every picture on every display.
        world.engine.Picker().LastIndex = compositions % 5;
        try {
            world.engine.BuildMultiMonitorWallpaper(catalogue);
        } catch (const Error&) {
            ++failures;
        }
        ++compositions;
    };
    // The first ones may load what the process keeps (the C runtime's
    // thread data, Wine's own).
    for (int i = 0; i < 30; ++i) {
        compose();
    }
    const long before = HandleCount();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 300; ++i) {
        compose();
    }
    const long after = HandleCount();
    std::printf("  handles before %ld, after 300 more threaded compositions %ld\n", before, after);
    EXPECT_EQ(before, after);
    // The windows of three that hold e.jpg.
    EXPECT_EQ(failures, compositions * 3 / 5);
    EXPECT_EQ(world.files.OpenFiles(), 0);
}

// The same with the threaded sink alone, rows handed over one at a time to
// a sink that takes them slowly and quickly by turns, so that both sides
// wait on every lock: each of 500 pictures starts and ends a thread.
TEST(ThreadHandles, StayFlatOverManyThreadedSinks) {
    class Busy : public ImageSink {
    public:
        void Begin(const ImageFormat&) override {}
        void Row(uint32_t y, const uint8_t*) override {
            if (y % 32 < 16) {
                Sleep(0);
            }
        }
    } busy;
    const std::vector<uint8_t> row(64 * 3, 7);
    ImageFormat format;
    format.width = 64;
    format.height = 64;
    const auto picture = [&] {
        ThreadedSink threaded(busy);
        threaded.Begin(format);
        for (uint32_t y = 0; y < format.height; ++y) {
            threaded.Row(y, row.data());
            if (y % 32 >= 16) {
                Sleep(0);
            }
        }
        threaded.End();
    };
    for (int i = 0; i < 20; ++i) {
        picture();
    }
    const long before = HandleCount();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 500; ++i) {
        picture();
    }
    const long after = HandleCount();
    std::printf("  handles before %ld, after 500 more threaded pictures %ld\n", before, after);
    EXPECT_EQ(before, after);
}

} // namespace
} // namespace wv
