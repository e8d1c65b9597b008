#pragma once

// Pixel probes of painted widgets, with each grab also kept as a PNG beside
// the test executable for a human look.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <cstdlib>

namespace orvanthelix::test {

// The widget and its children as shown, at device pixel ratio 1 when the
// widget's is 1; also written as <name>.png.
inline QImage grabLook(QWidget* widget, const QString& name)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral(".png")));
    return image;
}

// Keeps a screenshot for a human look as screenshots/<fileName> in the
// test's working folder, or in ORVANTHELIX_SCREENSHOT_DIR; the path written,
// or empty when it could not be.
inline QString keepScreenshot(const QImage& shot, const QString& fileName)
{
    QString folder = qEnvironmentVariable("ORVANTHELIX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::current().filePath(QStringLiteral("screenshots"));
    const QString path = QDir(folder).filePath(fileName);
    if (!QDir().mkpath(folder) || !shot.save(path))
        return {};
    qInfo("screenshot: %s", qPrintable(path));
    return path;
}

// Every channel within tolerance.
inline bool sameColor(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

// How many pixels of the area have that colour.
inline int countColor(const QImage& image, const QRect& area, const QColor& color, int tolerance = 2)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += sameColor(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    }
    return count;
}

} // namespace orvanthelix::test
