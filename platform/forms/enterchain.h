// Enter chains: Enter in an entry field moves the focus to the next field.
#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>

class QWidget;

namespace forms {

// On Enter (main key or keypad) in `field`, moves the focus to next(); the
// function is asked at every press, so the next field can depend on the
// panel's state. A null result leaves the key to the field. Only Enter is
// looked at; every other key goes through. Owned by the field.
class EnterStep : public QObject {
    Q_OBJECT
public:
    EnterStep(QWidget* field, std::function<QWidget*()> next);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field_;
    std::function<QWidget*()> next_;
};

EnterStep* setEnterNext(QWidget* field, std::function<QWidget*()> next);
EnterStep* setEnterNext(QWidget* field, QWidget* next);
// Each field to the one after it; Enter in the last one does nothing.
void chainEnter(std::initializer_list<QWidget*> fields);

}  // namespace forms
