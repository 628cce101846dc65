// The print header of vouchers and reports: the unit name, telephone and
// address kept in the [Sys] settings, put into the templates' header memos.
#pragma once

#include <QString>

namespace report {
class Report;
}

namespace printheader {

// What the header memos get from the settings; unset means the memo keeps
// the template's own text.
struct HeaderTexts {
    bool captionSet = false;
    QString caption;
    bool caption1Set = false;
    QString caption1;
};
HeaderTexts headerTexts(const QString& top1, const QString& top2, const QString& top3, const QString& title);

// Fills mcaption and mcaption1 from the settings; mkdr ("开单人：" and the
// user's name) when withUser.
void fillHeader(report::Report& r, const QString& title, const QString& userName, bool withUser = true);

}  // namespace printheader
