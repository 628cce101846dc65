#include "platform/os/savefile.h"

#include <QSaveFile>

namespace os {

bool commitWhole(QSaveFile& f)
{
    if (!f.flush())
        f.cancelWriting();
    return f.commit();
}

}  // namespace os
