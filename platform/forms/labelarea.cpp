/*
 * Fixes a label's size to fit `lines` copies of `widest`, at least one, measured in the label's
 * own font.
 */
#include "platform/forms/labelarea.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

#include <algorithm>

namespace forms {

void holdTextArea(QLabel* label, const QString& widest, int lines)
{
    const QFontMetrics fm = label->fontMetrics();
    const QString sample = QStringList(qsizetype(std::max(lines, 1)), widest).join(u'\n');
    const QMargins m = label->contentsMargins();
    const int extra = 2 * label->margin();
    const QSize text = fm.boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, sample).size();
    // The contents margins and the label's margin on both sides are added, so the text area itself
    // is what fits the sample.
    label->setFixedSize(text.width() + m.left() + m.right() + extra, text.height() + m.top() + m.bottom() + extra);
}

}  // namespace forms
