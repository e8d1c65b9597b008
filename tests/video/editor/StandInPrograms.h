#pragma once

#include "support/TestEnvironment.h"

#include "ocr/ExecutableLookup.h"

#include <QFile>
#include <QStringList>

// What the video editor's tests put in place of ffprobe and ffmpeg.

namespace orvanthelix::test {

// The stand-in ffprobe, first on PATH once installed; the mode "real" runs
// the real one.
class FakeFfprobe {
public:
    bool install()
    {
        const QString real = locateExecutable(QStringLiteral("ffprobe"));
        m_folder = installStandInProgram(QStringLiteral("ffprobe"), QStringLiteral("tests/video/editor/fake-ffprobe.sh"));
        if (real.isEmpty() || m_folder.isEmpty())
            return false;
        qputenv("ORVANTHELIX_REAL_FFPROBE", QFile::encodeName(real));
        qputenv("ORVANTHELIX_FAKE_FFPROBE", QFile::encodeName(m_folder));
        return answer("real");
    }

    bool answer(const QByteArray& mode, const QByteArray& answer = {})
    {
        QFile::remove(path("pid"));
        return write("answer", answer) && write("mode", mode);
    }

    // While held, a run in the mode "held" waits.
    bool hold(bool held) { return held ? write("hold", "hold") : QFile::remove(path("hold")); }

    // The process id of the last run, 0 before it wrote it.
    qint64 pid() const
    {
        QFile file(path("pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

private:
    QString path(const char* name) const { return m_folder + QLatin1Char('/') + QLatin1String(name); }
    bool write(const char* name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    QString m_folder;
};

// The stand-in ffmpeg (logging-ffmpeg.sh), first on PATH once installed: it
// notes every run and runs the real ffmpeg unless told otherwise.
class LoggingFfmpeg {
public:
    bool install()
    {
        const QString real = locateExecutable(QStringLiteral("ffmpeg"));
        m_folder = installStandInProgram(
            QStringLiteral("ffmpeg"), QStringLiteral("tests/video/editor/logging-ffmpeg.sh"));
        if (real.isEmpty() || m_folder.isEmpty())
            return false;
        qputenv("ORVANTHELIX_REAL_FFMPEG", QFile::encodeName(real));
        qputenv("ORVANTHELIX_LOGGING_FFMPEG", QFile::encodeName(m_folder));
        return reset();
    }

    // No runs noted, nothing held, the real ffmpeg.
    bool reset()
    {
        QFile::remove(path("runs"));
        QFile::remove(path("hold"));
        return setMode("real");
    }
    // "empty", "fail" or "real".
    bool setMode(const QByteArray& mode) const { return write("mode", mode); }
    // While held, every run waits before it starts working.
    bool hold(bool held) const { return held ? write("hold", "hold") : QFile::remove(path("hold")); }

    // The last arguments (the outputs) of the runs of that kind so far,
    // "picture" or "sound", in order.
    QStringList runs(const QString& kind = QStringLiteral("picture")) const
    {
        QFile file(path("runs"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList outputs;
        const QString prefix = kind + u' ';
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(prefix))
                outputs << line.mid(prefix.size());
        }
        return outputs;
    }

private:
    QString path(const char* name) const { return m_folder + QLatin1Char('/') + QLatin1String(name); }
    bool write(const char* name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    QString m_folder;
};

} // namespace orvanthelix::test
