// Internal helpers shared by the .cpp files of platform/jet.
#pragma once

#include <QCollator>
#include <cstddef>

namespace jet::detail {

// "yyyy-M-d" with an optional " hh:mm[:ss[.zzz]]" (or 'T'); validates the date.
bool parseIso(const char* p, size_t n, int& y, int& mo, int& d, int& h, int& mi, int& s);
// A whole decimal number (blanks around allowed); false on anything else.
bool numberFromUtf8(const char* p, size_t n, double& out);
// The cached pinyin collator of this thread.
QCollator& zhCollator();

}  // namespace jet::detail
