// What a window says when a save or a delete did not go through.
#pragma once

#include <QString>

#include <exception>

namespace shop {

// "数据处理失败！", the windows' word for a write that did not go through.
QString dataFailedText();
// The same, and on the next line why, in Chinese: a database failure as
// jet::userText words it (as the import does), a text too long for its column
// as the store says it.
QString dataFailedText(const std::exception& e);

}  // namespace shop
