/*
 * Shows only that monitor.hpp compiles here; its test asserts nothing.
 */
#include <gtest/gtest.h>

#include "monitor.hpp"

TEST(RelativeOffset, Placeholder) { SUCCEED(); }
