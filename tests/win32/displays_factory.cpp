// The displays contract runs under Windows against the system's displays
// (Wine's one display here).
#include "displays_contract.h"

#include "win32_displays.h"

std::unique_ptr<wv::Displays> MakeContractDisplays() {
    return std::make_unique<wv::Win32Displays>();
}
