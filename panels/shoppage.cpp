/*
 * Makes a page fill its sheet and run shown() each time a stacked widget switches to that sheet;
 * context() and lists() just forward to the host.
 */
#include "panels/shoppage.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "shop/pagehost.h"

ShopPage::ShopPage(PageHost& host, QWidget* sheet) : QWidget(sheet), host_(host), sheet_(sheet)
{
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(this);

    // Without a QStackedWidget as the sheet's parent, no signal is connected and shown() never
    // runs.
    if (auto* pages = qobject_cast<QStackedWidget*>(sheet->parentWidget())) {
        connect(pages, &QStackedWidget::currentChanged, this, [this, pages](int index) {
            const bool mine = pages->widget(index) == sheet_;
            if (mine && !active_) {
                active_ = true;
                shown();
            } else if (!mine) {
                active_ = false;
            }
        });
    }
}

ShopContext& ShopPage::context() const
{
    return host_.context();
}

SharedLists& ShopPage::lists() const
{
    return host_.lists();
}
