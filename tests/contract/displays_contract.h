#pragma once
// The one suite every Displays implementation passes. Each test binary
// defines the factory for its own implementation (made-up layouts natively,
// the system's displays under Windows).
#include "platform.h"

#include <memory>

// Displays to test, with at least one display attached to the desktop.
std::unique_ptr<wv::Displays> MakeContractDisplays();
