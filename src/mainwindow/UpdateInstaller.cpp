#include "mainwindow/UpdateInstaller.h"

namespace orvanthelix {

bool launchUpdateInstaller(const QString& /*installer*/, const QString& /*version*/)
{
    return false;
}

} // namespace orvanthelix
