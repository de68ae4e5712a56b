// COM on the UI thread: apartment-threaded while the owner lives, uninitialised after it.
#include "handles.h"

#include <gtest/gtest.h>

#include <thread>

namespace wv {
namespace {

// On a thread of its own, so that no other test's COM state counts.
TEST(ComApartmentTest, ApartmentThreadedForItsLifetimeOnly) {
    HRESULT own = E_FAIL, whileAlive = E_FAIL, afterwards = E_FAIL;
    std::thread([&] {
        {
            ComApartment com;
            own = com.Result();
            // A thread in a single-threaded apartment cannot join the multi-threaded one.
            whileAlive = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            if (SUCCEEDED(whileAlive)) {
                CoUninitialize();
            }
        }
        afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(afterwards)) {
            CoUninitialize();
        }
    }).join();
    EXPECT_EQ(own, S_OK);
    EXPECT_EQ(whileAlive, RPC_E_CHANGED_MODE);
    EXPECT_EQ(afterwards, S_OK);
}

} // namespace
} // namespace wv
