// Parts of what a pressed key did, as the key tables of the pages write them:
// the workbook an export wrote (its title cell) and the prints it previewed.
#pragma once

#include <QFileInfo>
#include <QStringList>

#include "platform/excel/sheetreader.h"
#include "platform/gridprint/gridprint.h"

inline void addExported(QStringList& parts, const QString& file)
{
    excel::SheetData sheet;
    QString error;
    if (QFileInfo::exists(file) && excel::readFirstSheet(file, &sheet, &error))
        parts << "export:" + sheet.text(1, 2);
}

inline void addPrinted(QStringList& parts, const gridprint::PreviewScript& prints)
{
    for (const gridprint::PreviewScript::Shown& p : prints.shown())
        parts << "print:" + p.settings.title.join(QLatin1Char(' '));
}
