#pragma once
// The one suite every TextRules implementation passes: the collation cases on
// which the in-memory rules and the system's agree. Each test binary defines
// the factory for its own implementation.
#include "platform.h"

#include <memory>

std::unique_ptr<wv::TextRules> MakeContractTextRules();
