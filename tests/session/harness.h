// The harness lives in common/harness.h, shared with the UCI, book and tools suites; this name
// stays for the test files that still include it by its old place.
#pragma once

#include "common/harness.h"
