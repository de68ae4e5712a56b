#pragma once
// The one suite every Registry implementation passes, through TSafeRegistry
// and the settings store. Each test binary defines these three for its own
// implementation (the in-memory one natively, the real one under Windows).
#include "platform.h"

#include <memory>

// A registry to test. It outlives every key the test opens on it.
std::unique_ptr<wv::Registry> MakeContractRegistry();

// Removes HKEY_CURRENT_USER\Software\Kestrow\Wallvane with everything below
// it, first undoing MakeContractKeyUnopenable. Run before and after each test.
void ResetContractRegistry(wv::Registry& registry);

// Makes the program's key exist but refuse to be opened (or created) with full
// access, as a key whose permissions deny the user would. False when this
// implementation cannot arrange that; the tests needing it are then skipped.
bool MakeContractKeyUnopenable(wv::Registry& registry);
