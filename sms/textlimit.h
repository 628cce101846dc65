// The length limit of a multi-line text box, which QPlainTextEdit lacks.
#pragma once

class QPlainTextEdit;

// The message boxes take up to 500 characters.
inline constexpr int kEditTextMax = 500;

// Typing or pasting past `max` characters keeps the first `max`.
void limitText(QPlainTextEdit* edit, int max);
