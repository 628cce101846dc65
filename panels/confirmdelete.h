// The question every list asks before it deletes rows.
#pragma once

#include <QString>

class QWidget;

// "您确定要删除这条记录吗？！" for one row, "您确定要删除选中的这N条记录吗？！" for
// more; true on Yes.
bool ConfirmDelete(qsizetype rows, const QString& caption, QWidget* parent = nullptr);
