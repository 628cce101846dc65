// A fresh program folder with a new shop database, open, for the tests of statements and stores.
#pragma once

#include "db/dataconn.h"
#include "db/schema.h"
#include "platform/jet/jet.h"
#include "platform/os/paths.h"
#include "query/sqlpart.h"

#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

class ShopDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        os::setProgramFolder(dir.path());
        CreateDataModule();
        db().setDatabaseName(DatabaseFilePath());
        db().open(true);
        CreateDatabaseSchema();
        db().open();
    }
    void TearDown() override { FreeDataModule(); }

    static jet::Connection& db() { return Frmdataconn->adoConn; }

    // A statement's rows, opened on the shop's connection.
    static std::unique_ptr<jet::Dataset> open(const query::SqlPart& q)
    {
        auto ds = std::make_unique<jet::Dataset>(&db());
        ds->setSql(q.sql, q.params);
        ds->open();
        return ds;
    }

    QTemporaryDir dir;
};
