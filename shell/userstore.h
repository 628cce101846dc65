// The userinfo rows without any window: the sign-in's list and password check,
// the frame's look-up of the signed-in user, and the employee tab's list and its
// writes. Every value is bound; only the program's own column names are joined.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "query/sqlpart.h"
#include "shop/rights.h"

namespace jet {
class Connection;
}

namespace users {

// The login names in the order they were added.
QStringList userIds(jet::Connection& conn);

// Whether `password` is the one stored for `userId`. An older file's clear
// password is accepted once and then stored as a hash.
bool passwordMatches(jet::Connection& conn, const QString& userId, const QString& password);

// The row of a signed-in user.
struct SignedInUser {
    QString userId;  // as stored, which may differ in case from the typed name
    QString name;
    UserRights rights;
};
std::optional<SignedInUser> findUser(jet::Connection& conn, const QString& userId);

// The employee tab's list: every column of every user, in the order added; and
// the row of one login name (empty when the name is free).
query::SqlPart userListSql();
query::SqlPart userByIdSql(const QString& userId);

// One user as the employee panel holds it.
struct UserRecord {
    QString userId;
    QString name;
    QString password;  // clear; stored as a hash
    UserRights rights;
};

// Adds the user; an empty password is stored (hashed) too.
void addUser(jet::Connection& conn, const UserRecord& user, int passwordIterations);
// Writes `user` over the row of `oldUserId`, which may rename it. An empty
// password keeps the stored one. Throws jet::Error when the row is gone.
void modifyUser(jet::Connection& conn, const QString& oldUserId, const UserRecord& user, int passwordIterations);
// Deletes the users named, all or none.
void deleteUsers(jet::Connection& conn, const QStringList& userIds);

}  // namespace users
