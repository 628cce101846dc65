#include "platform/jet/jet.h"
#include <gtest/gtest.h>
TEST(Jet, Smoke) { EXPECT_EQ(jet::floatText(12.5), QStringLiteral("12.5")); }
