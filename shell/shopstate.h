// The main window's shared state: the signed-in user, the rights flags, the shared
// datasets and the fields that the tabs read and write. The frame owns one; each
// tab page gets a reference to it.
#pragma once

#include <QString>

#include <memory>

#include "platform/jet/jet.h"

// A list's statement kept with its bound values, so a re-run is the same query.
struct KeptQuery {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

struct UserRights {
    bool rkright = false;
    bool ckright = false;
    bool kcright = false;
    bool splrright = false;
    bool yhright = false;
    bool khglright = false;
    bool statright = false;
    bool SZright = false;
    bool Noeditright = false;
    bool NoHKright = false;
    bool ggyhright = false;
    bool Nockqtyhright = false;
    bool Sjbfright = false;
    bool Sjhyright = false;
    bool Zxsjright = false;

    // Everything the super user may do: every right, no restriction.
    static UserRights superUser();
    // The flags of a userinfo row (columns of the same names).
    static UserRights fromRow(const jet::Dataset& row);
};

struct ShopState {
    explicit ShopState(jet::Connection* conn);

    // Shared datasets, all on the one connection.
    jet::Dataset ADOQ;
    jet::Dataset ADOQRK;
    jet::Dataset ADOQfz;
    jet::Dataset ADOQkc;
    jet::Dataset ADOQMS;
    jet::Dataset adoqMX;
    jet::Dataset ADOQLR;

    int newscount = 0;
    int newsindex = 0;
    int tickcount = 0;
    QString newspage;
    QString newsline;
    bool kcallmode = false;
    bool khlrallmode = false;
    bool yglrallmode = false;
    KeptQuery cglistsql;
    KeptQuery xslistsql;
    QString cglisttitle;
    QString xslisttitle;
    bool ghsfocused = false;
    bool khfocused = false;
    bool wldwfocused = false;
    bool ghsclicked = false;
    bool khclicked = false;
    bool wldwclicked = false;
    bool classentered = false;
    bool productentered = false;
    bool modelentered = false;
    bool classdropok = false;
    bool productdropok = false;
    bool modeldropok = false;
    int cgsheettype = 0;
    int xssheettype = 0;
    int curpeotype = 0;
    bool kcckmode = false;
    QString seluserid;
    QString curpeokind;
    QString statustext;
    UserRights rights;
    QString tjperiodkind;
    QString tjperiodtext;
    QString tjpersontext;
    QString sysinipath;
    QString selid;
    QString curuserid;
    QString nowtext;
    QString curusername;
};
