#include "shop/context.h"

const QString SuperUserName = QStringLiteral("超级用户");
