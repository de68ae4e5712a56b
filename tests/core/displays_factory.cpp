// The displays contract runs natively against a made-up layout of two
// displays, the second left of the primary one, and two devices that do not
// take part.
#include "displays_contract.h"

#include "fake_displays.h"

std::unique_ptr<wv::Displays> MakeContractDisplays() {
    auto displays = std::make_unique<wv::FakeDisplays>();
    displays->AddDisplay(0, 0, 1280, 1024);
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
