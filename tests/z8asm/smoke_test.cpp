/*
 * Holds one placeholder test, which succeeds without calling any assembler code.
 */
#include <gtest/gtest.h>

#include "special_forms.hpp"

TEST(RelativeOffset, Placeholder) { SUCCEED(); }
