// The party boxes of the parties page and of the quick-add window take no more
// than their KhGHS columns hold.
#pragma once

#include "db/widths.h"
#include "platform/forms/maxlength.h"

namespace parties {

// Works with any window that has these fifteen box members, such as this page and the quick-add
// window. Each box's maximum length comes from db::TextWidth for its KhGHS column.
template <class Window>
void limitPartyLengths(Window& w)
{
    const auto width = [](const char* column) { return db::TextWidth(QStringLiteral("KhGHS"), QString::fromLatin1(column)); };
    // The name box is limited by Peocode, the short-name column that the duplicate check compares.
    forms::limitLength(w.EdPeoName, width("Peocode"));
    forms::limitLength(w.EdPeoContPeoname, width("PeoContPeoname"));
    forms::limitLength(w.EdPeoCompanyname, width("PeoCompanyname"));
    forms::limitLength(w.EdPeoTel, width("PeoTel"));
    forms::limitLength(w.EdPeomobil, width("Peomobil"));
    forms::limitLength(w.EdPeoEmail, width("PeoEmail"));
    forms::limitLength(w.EdPeofax, width("Peofax"));
    forms::limitLength(w.MemoPeoAddr, width("PeoAddr"));
    forms::limitLength(w.EdPeopostcode, width("Peopostcode"));
    forms::limitLength(w.edpeosex, width("Peosex"));
    forms::limitLength(w.edpeojob, width("Peojob"));
    forms::limitLength(w.EdPeoQQ, width("PeoQQ"));
    forms::limitLength(w.EdPeowww, width("Peowww"));
    forms::limitLength(w.edPeoywy, width("Peoywy"));
    forms::limitLength(w.MemoPeoMemo, width("PeoMemo"));
}

}  // namespace parties
