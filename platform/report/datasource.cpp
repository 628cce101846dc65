/*
 * Implements the two data sources a report reads. JetSource forwards to a jet::Dataset and gives
 * empty answers while the dataset is inactive. MemoryTable keeps its rows in memory, plus a
 * filtered view that is a list of row indices. valueText is the shared print formatting:
 * MemoryTable::text goes through it, while JetSource leaves text to the dataset. suspendEvents and
 * resumeEvents nest by count, parking the dataset's afterScroll callback so that cursor moves
 * during report preparation are not heard.
 */
#include "platform/report/datasource.h"

#include "platform/jet/jet.h"

namespace report {

QString valueText(const QVariant& v)
{
    // Invalid and null values both print as an empty string. Doubles, floats, dates and date-times
    // use jet's formatters; every other type uses QVariant::toString.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return jet::floatText(v.toDouble());
    case QMetaType::QDate:
        return jet::dateText(v.toDate());
    case QMetaType::QDateTime:
        return jet::dateTimeText(v.toDateTime());
    default:
        return v.toString();
    }
}

// ---------------------------------------------------------------- JetSource

int JetSource::rowCount() const
{
    return ds_->active() ? ds_->recordCount() : 0;
}

int JetSource::currentRow() const
{
    // -1 when the dataset is inactive or has no rows; otherwise the dataset's own recNo.
    return ds_->active() && !ds_->isEmpty() ? ds_->recNo() : -1;
}

void JetSource::setCurrentRow(int row)
{
    // Out-of-range rows are ignored. The row that is already current is skipped, so setRecNo is
    // not called without a real move.
    if (row >= 0 && row < rowCount() && row != ds_->recNo())
        ds_->setRecNo(row);
}

int JetSource::fieldIndex(const QString& name) const
{
    return ds_->active() ? ds_->fieldIndex(name) : -1;
}

QStringList JetSource::fieldNames() const
{
    return ds_->active() ? ds_->fieldNames() : QStringList();
}

QVariant JetSource::value(int row, int col) const
{
    // Unlike the other readers, value, text and number pass straight through without checking
    // whether the dataset is active.
    return ds_->value(row, col);
}

QString JetSource::text(int row, int col) const
{
    return ds_->text(row, col);
}

double JetSource::number(int row, int col) const
{
    return ds_->number(row, col);
}

void JetSource::suspendEvents()
{
    // Only the outermost call parks the callback. After suspend, suspend, resume it stays parked
    // until the second resume.
    if (suspended_++ == 0) {
        held_ = std::move(ds_->afterScroll);
        ds_->afterScroll = nullptr;
    }
}

void JetSource::resumeEvents()
{
    // A resume with no matching suspend is ignored, so the count never drops below zero.
    if (suspended_ > 0 && --suspended_ == 0) {
        ds_->afterScroll = std::move(held_);
        held_ = nullptr;
    }
}

// ---------------------------------------------------------------- MemoryTable

MemoryTable::MemoryTable(QStringList fields) : fields_(std::move(fields)) {}

void MemoryTable::clear()
{
    rows_.clear();
    rebuild();
}

void MemoryTable::append(const QVariantList& row)
{
    // Short rows are padded with invalid values up to the field count. Longer rows are kept whole,
    // but value never reads past the last field.
    QVariantList r = row;
    while (r.size() < fields_.size())
        r.append(QVariant());
    rows_.push_back(std::move(r));
    // The new row joins the view only if it passes the filter. The current row moves to 0 only
    // when the first visible row arrives; otherwise it stays where it was.
    if (!filter_ || filter_(rows_.back()))
        view_.push_back(int(rows_.size()) - 1);
    if (cur_ < 0 && !view_.empty())
        cur_ = 0;
}

void MemoryTable::setFilter(std::function<bool(const QVariantList&)> pred)
{
    filter_ = std::move(pred);
    rebuild();
}

void MemoryTable::rebuild()
{
    // Re-runs the filter over every stored row in stored order. The current row resets to the
    // first visible row, or -1 when none is visible, so clear and setFilter both lose the previous
    // position.
    view_.clear();
    for (int i = 0; i < int(rows_.size()); ++i)
        if (!filter_ || filter_(rows_[size_t(i)]))
            view_.push_back(i);
    cur_ = view_.empty() ? -1 : 0;
}

void MemoryTable::setCurrentRow(int row)
{
    // The row is a position in the filtered view, not an index into rows_.
    if (row >= 0 && row < rowCount())
        cur_ = row;
}

int MemoryTable::fieldIndex(const QString& name) const
{
    // Linear search that ignores case; the first match wins.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant MemoryTable::value(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= fields_.size())
        return {};
    // The view position is mapped to the stored row. Example: with view_ = {0, 3}, row 1 reads
    // rows_[3].
    return rows_[size_t(view_[size_t(row)])][col];
}

QString MemoryTable::text(int row, int col) const
{
    return valueText(value(row, col));
}

double MemoryTable::number(int row, int col) const
{
    const QVariant v = value(row, col);
    bool ok = false;
    // A non-numeric value such as "abc", or an invalid one, reads as 0.
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

}  // namespace report
