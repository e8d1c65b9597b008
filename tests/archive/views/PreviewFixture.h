#pragma once

#include "support/TestEnvironment.h"

#include "ocr/ExecutableLookup.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <sys/types.h>

#include <csignal>

// What the preview tests share: PNG files of a size and colour, and the
// stand-in ffmpeg (fake-ffmpeg.sh) with its scenario folder.

namespace orvanthelix::test {

inline QImage solidImage(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline bool writePng(const QString& path, QSize size, const QColor& colour)
{
    return solidImage(size, colour).save(path, "PNG");
}

// The stand-in ffmpeg, first on PATH once installed. The real program stays
// reachable through the mode "real".
class FakeFfmpeg {
public:
    // Call before any other ffmpeg use of the test, with the real one still first on PATH.
    bool install()
    {
        const QString real = locateExecutable(QStringLiteral("ffmpeg"));
        m_folder =
            installStandInProgram(QStringLiteral("ffmpeg"), QStringLiteral("tests/archive/views/fake-ffmpeg.sh"));
        if (real.isEmpty() || m_folder.isEmpty())
            return false;
        qputenv("ORVANTHELIX_REAL_FFMPEG", QFile::encodeName(real));
        qputenv("ORVANTHELIX_FAKE_FFMPEG", QFile::encodeName(m_folder));
        return writePng(path(QStringLiteral("frame.png")), frameSize(), frameColour());
    }

    // Forgets earlier runs and answers the next ones as mode says.
    void answer(const QByteArray& mode)
    {
        for (const QString name : {"arguments", "pid", "runs", "overlap", "release"})
            QFile::remove(path(name));
        QDir(m_folder).rmdir(QStringLiteral("running"));
        write(QStringLiteral("mode"), mode);
    }
    // Lets the runs of the mode "wait" go on.
    void release() { write(QStringLiteral("release"), {}); }

    static QSize frameSize() { return {320, 240}; }
    static QColor frameColour() { return QColor(200, 30, 30); }

    QStringList arguments() const { return lines(QStringLiteral("arguments")); }
    // The input of every run, in order.
    QStringList runs() const { return lines(QStringLiteral("runs")); }
    bool overlapped() const { return QFile::exists(path(QStringLiteral("overlap"))); }
    bool hasStarted() const { return QFile::exists(path(QStringLiteral("pid"))); }
    bool isRunning() const
    {
        const QStringList pid = lines(QStringLiteral("pid"));
        return !pid.isEmpty() && ::kill(pid_t(pid.first().toLongLong()), 0) == 0;
    }

private:
    QString path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    void write(const QString& name, const QByteArray& contents) const
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(contents);
    }
    QStringList lines(const QString& name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString m_folder;
};

} // namespace orvanthelix::test
