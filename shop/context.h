// The signed-in shop below every page: the connection, who signed in and with
// which rights, and the lists that more than one page reads (printing and
// exporting read the list a page shows).
#pragma once

#include <QString>

#include "platform/jet/jet.h"
#include "query/sqlpart.h"
#include "shop/rights.h"

#include <QStringList>

// The super user's name; it has no userinfo row.
extern const QString SuperUserName;

// The names a handler or seller box offers: the super user, then every
// employee in the table's order. Throws jet::Error.
QStringList EmployeeNames(jet::Connection& conn);

struct ShopContext {
    explicit ShopContext(jet::Connection& connection) : conn(connection) {}

    jet::Connection& conn;
    QString curuserid;
    QString curusername;
    UserRights rights;
    QString sysinipath;
};

// What several pages read of one another: the purchase and sales lists with
// their modes, kept statements and captions, and the stock list with its view
// and titles. Each page keeps the rest of its state to itself.
struct SharedLists {
    explicit SharedLists(jet::Connection* conn) : ADOQ(conn), ADOQkc(conn) {}

    jet::Dataset ADOQ;    // the purchase or sales list shown (also the employee list)
    jet::Dataset ADOQkc;  // the stock and product-profit list
    int cgsheettype = 0;
    int xssheettype = 0;
    query::SqlPart cglistsql;
    query::SqlPart xslistsql;
    QString cglisttitle;
    QString xslisttitle;
    bool kcckmode = false;
    QString tjperiodkind;
    QString tjperiodtext;
    QString tjpersontext;
};
