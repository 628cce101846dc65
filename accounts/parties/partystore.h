// The parties book without any window: the three kinds, the list and search
// statements, and the writes of KhGHS (add, modify, delete), each in one
// transaction. The tab and the quick-add window hand it what their fields hold.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "query/sqlpart.h"

namespace jet {
class Connection;
}

namespace parties {

// Peotype of each kind.
constexpr int kCustomer = 1;
constexpr int kSupplier = 2;
constexpr int kPartner = 3;

// "客户" (also for an empty word), "供货商", "往来单位": their Peotype; any
// other word keeps `current`.
int typeOfWord(const QString& word, int current);
// The word of a Peotype; "客户" for anything but 2 and 3.
QString wordOfType(int type);
// The column-layout file of the kind's list: khcolumn.ini, ghscolumn.ini, wldwcolumn.ini.
QString layoutFileOfWord(const QString& word);

// The items of the 职务 and 性别 combos.
QStringList jobItems();
QStringList sexItems();

// The 业务员 combo's items: the super user, then every user name in table order.
QStringList salesmanItems(jet::Connection& conn);

// The fifteen fields of a party, as typed (the store trims them).
struct PartyFields {
    QString name;      // Peocode, the short name
    QString contact;   // PeoContPeoname
    QString company;   // PeoCompanyname
    QString tel;       // PeoTel
    QString mobile;    // Peomobil
    QString email;     // PeoEmail
    QString fax;       // Peofax
    QString address;   // PeoAddr
    QString postcode;  // Peopostcode
    QString sex;       // Peosex
    QString job;       // Peojob
    QString qq;        // PeoQQ
    QString www;       // Peowww
    QString salesman;  // Peoywy
    QString memo;      // PeoMemo
};

// The list of one kind, newest first. Its columns, by position: peoid, the
// short name as <word>简称, 主联系人, 公司名, 联系电话, 手机, 电子邮箱, 传真,
// 通讯地址, 邮编, 性别, 职务, QQMSN, 网址, 业务员, 备注, peotype.
// `ownUser` non-empty keeps the parties whose 业务员 is that user; non-empty
// `text` keeps those holding it (as plain text, any case) in any of the
// fifteen columns.
query::SqlPart listSql(const QString& word, int type, const QString& ownUser, const QString& text = {});

// Whether a party of the kind has the short name (without regard to case),
// leaving out the row `except` (0: none).
bool nameTaken(jet::Connection& conn, const QString& name, int type, qint64 except = 0);

enum class Saved { Done, EmptyName, Duplicate, Missing };

// Adds a party of the kind: refused for an empty short name or one the kind
// already has. `newId` gets the new row's PeoId. Throws on a database failure
// or a field longer than its column, and then nothing is written.
Saved addParty(jet::Connection& conn, int type, const PartyFields& fields, qint64* newId = nullptr);

// Writes the party `id`: refused for an empty short name, for a short name
// another party of the kind has (looked at only when it differs from the row's
// own), and when the row is gone (Missing). Throws on a database failure or a
// field longer than its column.
Saved modifyParty(jet::Connection& conn, qint64 id, int type, const PartyFields& fields);

// Deletes the parties `ids`, all or none; returns how many rows went.
int deleteParties(jet::Connection& conn, const QList<qint64>& ids);

}  // namespace parties
