// The displays contract runs natively against a made-up layout of two
// displays, the second left of the primary one, and two devices that do not
// take part.
#include "displays_contract.h"

#include "fake_displays.h"

std::unique_ptr<wv::Displays> MakeContractDisplays() {
    auto displays = std::make_unique<wv::FakeDisplays>();
    // The first with its monitor's interface name, the second known by its adapter's name.
    displays->AddDisplay(0, 0, 1280, 1024).monitorId =
        "\\\\?\\DISPLAY#ABC1234#5&1a2b3c4d&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
    displays->AddDisplay(-1024, 0, 1024, 768);
    wv::FakeDisplays::Device mirror;
    mirror.name = "\\\\.\\DISPLAYV1";
    mirror.stateFlags = wv::kDisplayMirroringDriver;
    displays->devices.push_back(mirror);
    wv::FakeDisplays::Device detached;
    detached.name = "\\\\.\\DISPLAY3";
    detached.stateFlags = 0;
    detached.registry = wv::DisplayMode{1280, 0, 800, 600};
    displays->devices.push_back(detached);
    displays->FitVirtualScreen();
    return displays;
}
