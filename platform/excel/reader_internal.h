// Shared between the .xlsx and .xls halves of the reader.
#pragma once

#include "platform/excel/sheetreader.h"

namespace excel::detail {

// Why a file could not be read; turned into the user's message by the caller.
enum class Refusal { None, Damaged, Encrypted, Binary, OldFormat, NotWorkbook, NoSheet, Unreadable };

Refusal readXlsx(const QString& path, SheetData* out);
// An OLE compound file: .xls (BIFF8), or an encrypted .xlsx, or something else.
Refusal readCompound(const QString& path, SheetData* out);

}  // namespace excel::detail
