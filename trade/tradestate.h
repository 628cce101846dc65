// What a purchase or sales page keeps to itself: its look-up dataset, the row
// the user chose, the kind of a party its save adds, and the focus, click and
// drop-down flags of its entry combos.
#pragma once

#include <QString>

#include "platform/jet/jet.h"

struct TradeState {
    explicit TradeState(jet::Connection* conn) : ADOQRK(conn) {}

    jet::Dataset ADOQRK;
    QString selid;
    int curpeotype = 0;
    bool ghsfocused = false;
    bool khfocused = false;
    bool ghsclicked = false;
    bool khclicked = false;
    bool classentered = false;
    bool productentered = false;
    bool modelentered = false;
    bool classdropok = false;
    bool productdropok = false;
    bool modeldropok = false;
};
