// Boxes that take no more characters than the column they are saved into:
// typed, pasted and input-method text alike. A limit of 0 or less is none.
#pragma once

class QLineEdit;
class QPlainTextEdit;

namespace forms {

class SkinComboBox;

void limitLength(QLineEdit* box, int chars);
// The combo's edit; text the program sets is left as it is.
void limitLength(SkinComboBox* box, int chars);
// A memo has no limit of its own: text past the limit is cut off as it comes.
void limitLength(QPlainTextEdit* box, int chars);

}  // namespace forms
