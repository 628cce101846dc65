/*
 * Fills the class, name, spec and code combos from one borrowed dataset, each list narrowed by the
 * texts of the combos above it. A pick clears the texts and lists below it. A typed code looks up
 * its class, name and spec, and refills the lists only when that spec is not already listed.
 */
#include "panels/productcascade.h"

#include <QVariantList>

#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "query/productlistsql.h"

ProductCascade::ProductCascade(forms::SkinComboBox* productClass, forms::SkinComboBox* product,
                               forms::SkinComboBox* model, forms::SkinComboBox* number, jet::Dataset& lists)
    : class_(productClass), product_(product), model_(model), number_(number), lists_(lists)
{
}

// Appends without clearing, so each caller clears the combo's items first; the dataset stays open
// on the last statement.
void ProductCascade::fill(forms::SkinComboBox* combo, const QString& sql, const QVariantList& params,
                          const QString& field)
{
    lists_.close();
    lists_.setSql(sql, params);
    lists_.open();
    for (lists_.first(); !lists_.eof(); lists_.next())
        combo->items().add(lists_.fieldByName(field).asString());
}

void ProductCascade::fillClasses()
{
    class_->items().clear();
    fill(class_, query::productClassesSql(), {}, QStringLiteral("商品大类"));
}

void ProductCascade::fillNames()
{
    product_->items().clear();
    fill(product_, query::productNamesSql(), {class_->text()}, QStringLiteral("商品名称"));
}

void ProductCascade::fillSpecs()
{
    model_->items().clear();
    fill(model_, query::productSpecsSql(), {class_->text(), product_->text()}, QStringLiteral("商品规格"));
}

void ProductCascade::classClick()
{
    // The texts below the class are emptied and the spec and code lists dropped before the names
    // are listed, so no old pick stays.
    product_->setText(QString());
    model_->setText(QString());
    number_->setText(QString());
    model_->items().clear();
    number_->items().clear();
    fillNames();
}

void ProductCascade::productClick()
{
    model_->setText(QString());
    number_->setText(QString());
    fillSpecs();
    // A product without specs needs no spec pick to list its codes.
    if (model_->items().count() == 1 && model_->items().at(0).isEmpty()) {
        modelClick();
        number_->setText(QString());
    }
}

void ProductCascade::modelClick()
{
    number_->items().clear();
    fill(number_, query::productCodesSql(), {class_->text(), product_->text(), model_->text()}, QStringLiteral("商品编码"));
    number_->setItemIndex(0);
}

void ProductCascade::numberChange()
{
    const QString code = number_->text();
    if (code.isEmpty())
        return;
    lists_.close();
    lists_.setSql(query::productOfCodeSql(), {code});
    lists_.open();
    // A code without purchases reads as three empty values.
    const QString cls = lists_.fieldByName(QStringLiteral("商品大类")).asString();
    const QString name = lists_.fieldByName(QStringLiteral("商品名称")).asString();
    const QString spec = lists_.fieldByName(QStringLiteral("商品规格")).asString();
    // When the three texts already match, nothing is set or refilled.
    if (class_->text() == cls && product_->text() == name && model_->text() == spec)
        return;
    class_->setText(cls);
    product_->setText(name);
    model_->setText(spec);
    // The class list is left alone; names and specs are refilled only when the spec is not listed,
    // for example a typed code of another product.
    if (model_->items().indexOf(spec) < 0) {
        fillNames();
        fillSpecs();
    }
}
