// A temporary program folder with its own settings, registry values and database,
// and scripted dialogs, for the shell's window tests.
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "db/dataconn.h"
#include "platform/forms/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "shell/login.h"
#include "shell/shopmanage.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        os::setProgramFolder(dir.path());
        os::setRegistryFile(dir.filePath(QStringLiteral("registry.ini")));
        script = std::make_unique<forms::DialogScript>();
    }

    void TearDown() override
    {
        delete Frm_shopmanage;
        if (frmjxclogin) {
            frmjxclogin->FormClose();
            delete frmjxclogin;
        }
        FreeDataModule();
        script.reset();
    }

    // Opens the sign-in window, which prepares the database.
    Tfrmjxclogin* login()
    {
        if (!frmjxclogin)
            new Tfrmjxclogin;
        return frmjxclogin;
    }

    // Adds an employee row with a hashed password and the named rights set.
    void addUser(const QString& id, const QString& pass, const QString& name, const QStringList& rights = {});

    QTemporaryDir dir;
    std::unique_ptr<forms::DialogScript> script;
};
