// What a report reads from a bound dataset: its visible rows in their order (after
// the dataset's own filter and sort), its current row and its fields.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace jet {
class Dataset;
}

namespace report {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual int currentRow() const = 0;  // -1 when there is none
    // Moves the cursor (only for the page-start callback; restored afterwards).
    virtual void setCurrentRow(int row) = 0;
    virtual int fieldIndex(const QString& name) const = 0;  // case-insensitive; -1 when absent
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int col) const = 0;  // invalid for NULL
    virtual QString text(int row, int col) const = 0;    // NULL reads as ""
    virtual double number(int row, int col) const = 0;   // NULL and non-numbers read as 0
    // The cursor moves while a report prepares; listeners of the dataset are kept
    // quiet meanwhile.
    virtual void suspendEvents() {}
    virtual void resumeEvents() {}
};

// A jet::Dataset as it stands: its filter, sort and current row.
class JetSource : public DataSource {
public:
    explicit JetSource(jet::Dataset* ds) : ds_(ds) {}
    jet::Dataset* dataset() const { return ds_; }
    int rowCount() const override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    int fieldIndex(const QString& name) const override;
    QStringList fieldNames() const override;
    QVariant value(int row, int col) const override;
    QString text(int row, int col) const override;
    double number(int row, int col) const override;
    void suspendEvents() override;
    void resumeEvents() override;

private:
    jet::Dataset* ds_;
    std::function<void()> held_;
    int suspended_ = 0;
};

// A small in-memory table: fixed columns, rows of values, an optional filter and a
// current row. Enough for master/detail lists built by the program.
class MemoryTable : public DataSource {
public:
    explicit MemoryTable(QStringList fields = {});
    void clear();  // drops the rows, keeps the fields
    void append(const QVariantList& row);
    void setFilter(std::function<bool(const QVariantList& row)> pred);  // nullptr: all rows
    int rawCount() const { return int(rows_.size()); }

    int rowCount() const override { return int(view_.size()); }
    int currentRow() const override { return cur_; }
    void setCurrentRow(int row) override;
    int fieldIndex(const QString& name) const override;
    QStringList fieldNames() const override { return fields_; }
    QVariant value(int row, int col) const override;
    QString text(int row, int col) const override;
    double number(int row, int col) const override;

private:
    void rebuild();
    QStringList fields_;
    std::vector<QVariantList> rows_;
    std::vector<int> view_;
    std::function<bool(const QVariantList&)> filter_;
    int cur_ = -1;
};

// How a value reads when printed: numbers as the class library showed floats.
QString valueText(const QVariant& v);

}  // namespace report
