// What the entry panels of the purchase and the sales page share: the number
// rules of the amount fields, the differences of the two panels as data, and a
// listed row as the panel loads it. The steps themselves are TradePage's.
#pragma once

#include <QString>

#include <functional>

#include "trade/settlement.h"

class QWidget;

namespace trade {

// The debt label: total minus paid, each to four decimals as money is kept
// (jet::roundMoney), so the label is the figure stored; "0" unless something
// is owed.
QString debtText(double total, double paid);

// The focus events and clicks the entry handlers hang on. Entering and leaving
// count only between controls: a message box or a window switch raises neither.
void onEnter(QWidget* w, std::function<void()> handler);
void onExit(QWidget* w, std::function<void()> handler);
void onClick(QWidget* w, std::function<void()> handler);
// Drops the hooks above from every widget under `root`: a page going away
// must not run its handlers on the focus its fields lose as they are deleted.
void dropHooks(QWidget* root);

// The product of a row: class, name, spec (规格), code.
struct Product {
    QString productClass;
    QString product;
    QString model;
    QString code;
};

// One row of the list as the row click loads it. The amounts are texts as the
// panel shows them: as stored, or for a return in the combined list, absolute.
struct ListedRow {
    QString id;
    Product item;
    QString date;
    QString price;
    QString quantity;
    QString total;
    QString paid;
    QString debt;
    QString party;
    QString handler;
    QString memo;
    bool returned = false;  // a return listed among the purchases or sales
};

}  // namespace trade

// Everything the two entry panels differ in, as data.
struct EntrySide {
    const trade::ReturnSettlement::Table* settlement;
    QString table;
    QString priceColumn;
    QString quantityColumn;
    QString handlerColumn;
    QString dateColumn;
    QString partyColumn;  // also the party's alias in the lists
    int partyType;        // Peotype of a party added by a save
    QString word;         // 进货 / 出货: mode 1's list aliases and messages
    QString addPriceWord; // the empty-price message of an add in mode 1
    QString addSwitchQuestion;
    QString editSwitchQuestion;
    QString addedMessage;
    QString deletedMessage;
    // Hints (entryhints.h).
    bool emptiesUnknownPrice;  // no last price found empties the price box
    QString noStockText;       // the stock label of an unknown product
};
