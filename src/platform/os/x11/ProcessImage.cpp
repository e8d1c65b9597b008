/*
 * Turns a process id into a program name by following the process's exe link and normalising the
 * target's file name, so that one name covers a browser's variants.
 */
#include "platform/os/x11/ProcessImage.h"

#include <QFileInfo>

namespace orvanthelix::os::x11 {

QString executableBaseNameOf(const QString& imagePath)
{
    QString name = QFileInfo(imagePath).fileName();
    // The kernel marks an image that was replaced or removed while running.
    if (name.endsWith(QLatin1String(" (deleted)")))
        name.chop(10);
    // Comes after the deletion mark is cut, since that mark would hide the suffix: "Tool.EXE
    // (deleted)" ends up as "Tool".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);

    struct Alias {
        const char* image;
        const char* name;
    };
    static constexpr Alias kBrowsers[] = {
        {"firefox-esr", "firefox"},
        {"firefox-bin", "firefox"},
        {"chromium-browser", "chromium"},
        {"google-chrome", "chrome"},
        {"google-chrome-stable", "chrome"},
    };
    // An exact, case-sensitive match; other names pass through unchanged.
    for (const Alias& alias : kBrowsers) {
        if (name == QLatin1String(alias.image))
            return QString::fromLatin1(alias.name);
    }
    return name;
}

QString processImageBaseName(quint32 pid)
{
    if (pid == 0)
        return {};
    const QString image = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (image.isEmpty())
        return {};
    return executableBaseNameOf(image);
}

} // namespace orvanthelix::os::x11
