// SKIP_WITHOUT: a test that needs an installed tool skips without it, and
// fails instead under BUILDSTRINGS_REQUIRE_ALL=1, as in CI.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#define SKIP_WITHOUT(installed, tool)                                 \
  do {                                                                \
    if (!(installed)) {                                               \
      const char* required = std::getenv("BUILDSTRINGS_REQUIRE_ALL"); \
      if (required && std::string(required) == "1")                   \
        FAIL() << tool << " is not installed";                        \
      GTEST_SKIP() << tool << " is not installed";                    \
    }                                                                 \
  } while (false)
