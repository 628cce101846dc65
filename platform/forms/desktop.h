// Documents opened with the program the desktop associates with them.
#pragma once

#include <QString>

namespace forms {

// False when the file is missing or no program takes it.
bool openDocument(const QString& path);

}  // namespace forms
