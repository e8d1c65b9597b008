#pragma once

#include "video/editor/VideoEditor.h"

#include <QSettings>
#include <QString>
#include <QTest>

// What the video editor's tests share.

namespace orvanthelix::test {

// The child of that name and type, or null.
template <typename T>
T* named(const QObject& root, const char* name)
{
    return root.findChild<T*>(QString::fromLatin1(name));
}

// Every test starts from empty settings.
inline void clearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

// A shown standalone editor, active and laid out.
inline bool showEditor(VideoEditor& editor)
{
    editor.show();
    if (!QTest::qWaitForWindowActive(&editor))
        return false;
    QCoreApplication::processEvents();
    return true;
}

} // namespace orvanthelix::test
