/*
 * Turns the unit name, telephone and address settings into header memo texts, and writes only the
 * set ones into a report.
 */
#include "panels/printheader.h"

#include "platform/report/report.h"
#include "shop/settings.h"

namespace printheader {

namespace {

// Whitespace-only settings count as empty, so they leave the template's text.
bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

}  // namespace

// For example, top1 "U" and title "入库单" give caption "U入库单". top2 "T" and top3 "A" give "电话：T
// 地址：A", while top3 alone gives " 地址：A" with a leading space.
HeaderTexts headerTexts(const QString& top1, const QString& top2, const QString& top3, const QString& title)
{
    HeaderTexts h;
    if (!blank(top1)) {
        h.captionSet = true;
        h.caption = top1 + title;
    }
    if (!blank(top2)) {
        h.caption1Set = true;
        h.caption1 = QStringLiteral("电话：") + top2;
        if (!blank(top3))
            h.caption1 += QStringLiteral("   地址：") + top3;
    } else if (!blank(top3)) {
        h.caption1Set = true;
        h.caption1 = QStringLiteral(" 地址：") + top3;
    }
    return h;
}

void fillHeader(report::Report& r, const QString& title, const QString& userName, bool withUser)
{
    // A missing key reads as empty, which leaves the memo untouched.
    const HeaderTexts h = headerTexts(ReadSysString(QString::fromLatin1(sys::top1), QString()),
                                      ReadSysString(QString::fromLatin1(sys::top2), QString()),
                                      ReadSysString(QString::fromLatin1(sys::top3), QString()), title);
    if (h.captionSet)
        r.setMemoText(QStringLiteral("mcaption"), h.caption);
    if (h.caption1Set)
        r.setMemoText(QStringLiteral("mcaption1"), h.caption1);
    if (withUser)
        r.setMemoText(QStringLiteral("mkdr"), QStringLiteral("开单人：") + userName);
}

}  // namespace printheader
