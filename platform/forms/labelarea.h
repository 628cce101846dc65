// Labels whose text changes while the user works (hints, running debts): held
// to an area of their own, so a new text never moves the controls around them.
#pragma once

class QLabel;
class QString;

namespace forms {

// A fixed size: room for `lines` lines as wide as `widest`, whatever the label
// shows; its layout sizes around that, never around the present text.
void holdTextArea(QLabel* label, const QString& widest, int lines = 1);

}  // namespace forms
