// Documents opened with the program the desktop associates with them.
#pragma once

#include <QDate>
#include <QString>

namespace forms {

// False when the file is missing or no program takes it.
bool openDocument(const QString& path);

// The name proposed for a document the program writes: its title (trimmed,
// characters a file name cannot hold replaced by '_', the fallback when empty)
// followed by the day as yyyy-MM-dd, without a suffix.
QString documentName(const QString& title, const QDate& day, const QString& fallback);

// Where such a document is proposed: the user's documents folder, else home.
QString documentsFolder();

}  // namespace forms
