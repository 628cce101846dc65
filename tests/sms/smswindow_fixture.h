// The SMS windows over a fresh shop database with scripted dialogs; the
// sending window's pause and clock are the test's.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

#include "platform/forms/dialogs.h"
#include "recordinggateway.h"
#include "sms/groupsms.h"
#include "tests/common/shopdb_fixture.h"

class SmsWindowTest : public ShopDbTest {
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        script = std::make_unique<forms::DialogScript>();
    }
    void TearDown() override
    {
        window.reset();
        script.reset();
        ShopDbTest::TearDown();
    }

    static QDateTime now() { return QDateTime(QDate(2024, 5, 1), QTime(8, 15, 0)); }

    // Shows the window, which runs its show handler.
    TFrmQFDXPT& open(std::unique_ptr<sms::SmsGateway> gateway)
    {
        window = std::make_unique<TFrmQFDXPT>(db(), std::move(gateway));
        window->wait = [this](int ms) { waits << ms; };
        window->clock = [] { return now(); };
        window->show();
        return *window;
    }
    TFrmQFDXPT& openRecording() { return open(std::make_unique<RecordingGateway>(&calls, &codes)); }

    qint64 addParty(int kind, const QString& code, const QString& mobile)
    {
        db().execute(QStringLiteral("insert into KhGHS (Peocode, Peomobil, Peotype) values (?,?,?)"),
                     {code, mobile, QString::number(kind)});
        return db().lastInsertId();
    }

    // The texts of the message boxes shown since the last call.
    QStringList shownTexts()
    {
        const QStringList t = script->texts();
        script->clear();
        return t;
    }

    std::unique_ptr<forms::DialogScript> script;
    std::unique_ptr<TFrmQFDXPT> window;
    QList<int> waits;
    QList<RecordingGateway::Call> calls;
    QList<int> codes;
};
