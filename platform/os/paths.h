// Where the program's own files live. "folder" is the folder of the program file;
// tests and users may point it elsewhere (--folder DIR or BRIMVALE_FOLDER).
#pragma once

#include <QString>

namespace os {

QString programFolder();
void setProgramFolder(const QString& folder);
// Full path of a file in the program folder.
QString inProgramFolder(const QString& name);
// Reads --folder DIR from the arguments, else BRIMVALE_FOLDER, else the folder of
// the program file, and sets it.
void initProgramFolder(int argc, char** argv);

}  // namespace os
