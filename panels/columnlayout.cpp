#include "panels/columnlayout.h"

#include <QDir>
#include <QFileInfo>

#include "panels/unsavednotice.h"
#include "platform/forms/datagrid.h"
#include "platform/jet/jet.h"
#include "platform/os/paths.h"

QString layoutFolder()
{
    return os::inProgramFolder(QStringLiteral("newcolumn"));
}

QString layoutFilePath(const QString& file)
{
    return QDir(layoutFolder()).filePath(file);
}

namespace {

// The loaders address columns by position, so a file fits only when it shows
// exactly the list's fields in the list's order.
bool fitsFields(const forms::DataGrid* grid)
{
    const jet::Dataset* ds = grid->dataset();
    if (!ds || !ds->active())
        return false;
    const QStringList fields = ds->fieldNames();
    const auto cols = grid->columns();
    if (int(cols.size()) != fields.size())
        return false;
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].field.compare(fields[int(i)], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

}  // namespace

void applyColumnLayout(forms::DataGrid* grid, const QString& file, const std::vector<int>& defaultWidths)
{
    const QString path = layoutFilePath(file);
    QDir().mkpath(layoutFolder());
    std::vector<forms::GridColumn> cols = grid->columns();
    if (QFileInfo::exists(path)) {
        if (grid->loadLayout(path) && fitsFields(grid))
            return;
        grid->setColumns(cols);  // back to what the loader had set up
    }
    for (size_t i = 0; i < cols.size() && i < defaultWidths.size(); ++i)
        if (defaultWidths[i] > 0)
            cols[i].width = defaultWidths[i];
    grid->setColumns(cols);
    QString why;
    noticeUnsaved(grid->saveLayout(path, &why), path, why, grid, UnsavedNotice::OnceUntilSaved);
}
