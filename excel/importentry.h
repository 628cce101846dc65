// The entry of the Excel import from the purchase, sales and party tabs
// (their Excel buttons, menu items and F8): the target from the active tab,
// the import window, and the tab's list reloaded after a finished import.
#pragma once

#include <QString>

class PageHost;
class QWidget;

namespace excelimport {

// `activeCaption`: the caption of the active tab page. The window is made on
// first use as a child of `owner` and reused.
void MenuDREXECELClick(PageHost& host, const QString& activeCaption, QWidget* owner);

}  // namespace excelimport
