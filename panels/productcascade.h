// The pick-driven product cascade of a query panel: class, name, spec and code
// combos whose lists come from the purchases ypRk. A pick of a class lists its
// names, a name its specs, a spec its codes (the first one chosen); a typed code
// fills class, name and spec from the purchases of that code. Not tied to one
// page: the owner binds the combos' events to its own named handlers, which run
// these steps.
#pragma once

#include <QString>

namespace forms {
class SkinComboBox;
}

namespace jet {
class Dataset;
}

class ProductCascade {
public:
    // `lists` is closed, re-pointed and reopened for every list.
    ProductCascade(forms::SkinComboBox* productClass, forms::SkinComboBox* product, forms::SkinComboBox* model,
                   forms::SkinComboBox* number, jet::Dataset& lists);

    // Every purchased class into the class list (the panel's opening step).
    void fillClasses();

    // The steps; each throws jet::Error when a list cannot be read.
    void classClick();    // the class combo's OnClick
    void productClick();  // the name combo's OnClick
    void modelClick();    // the spec combo's OnClick
    void numberChange();  // the code combo's OnChange

private:
    void fill(forms::SkinComboBox* combo, const QString& sql, const QVariantList& params, const QString& field);
    void fillNames();
    void fillSpecs();

    forms::SkinComboBox* class_;
    forms::SkinComboBox* product_;
    forms::SkinComboBox* model_;
    forms::SkinComboBox* number_;
    jet::Dataset& lists_;
};
