/*
 * Builds the failure message for a write that did not go through, with the error's wording on a
 * second line.
 */
#include "shop/failure.h"

#include "platform/jet/jet.h"

namespace shop {

QString dataFailedText()
{
    return QStringLiteral("数据处理失败！");
}

QString dataFailedText(const std::exception& e)
{
    return dataFailedText() + QLatin1Char('\n') + jet::userText(e);
}

}  // namespace shop
