// The signed-in main window on 3 June 2024, over its database: what the
// repayment and the debt statistics windows are tested against.
#pragma once

#include "platform/jet/jet.h"
#include "shop/clock.h"
#include "tests/shell/nav_fixture.h"

class DebtTest : public NavTest {
protected:
    void SetUp() override
    {
        NavTest::SetUp();
        shop::setClock([] { return QDate(2024, 6, 3); });
        ASSERT_TRUE(login()->databaseReady());
    }
    void TearDown() override
    {
        NavTest::TearDown();
        shop::setClock({});
    }

    static jet::Connection& db() { return Frmdataconn->adoConn; }
};
