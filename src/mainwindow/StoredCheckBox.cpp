/*
 * Sets a check box from its stored setting with signals blocked, so no toggle handler runs.
 */
#include "mainwindow/StoredCheckBox.h"

#include "app/SettingsKeys.h"

#include <QCheckBox>
#include <QSettings>
#include <QSignalBlocker>

namespace orvanthelix {

void restoreStoredCheck(QCheckBox* box, QLatin1StringView key)
{
    const QSignalBlocker blocker(box);
    box->setChecked(readBoolSetting(QSettings(), key));
}

} // namespace orvanthelix
