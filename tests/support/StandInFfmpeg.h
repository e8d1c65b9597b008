#pragma once

#include "support/TestEnvironment.h"

#include "ocr/ExecutableLookup.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

// The stand-in ffmpeg of stand-in-ffmpeg.sh, first on PATH once installed:
// it records every start and answers as the test says, or runs the real one.

namespace orvanthelix::test {

class StandInFfmpeg {
public:
    bool install()
    {
        const QString real = locateExecutable(QStringLiteral("ffmpeg"));
        m_folder = installStandInProgram(QStringLiteral("ffmpeg"), QStringLiteral("tests/support/stand-in-ffmpeg.sh"));
        if (real.isEmpty() || m_folder.isEmpty())
            return false;
        qputenv("ORVANTHELIX_FAKE_FFMPEG", QFile::encodeName(m_folder));
        return write("real", real.toUtf8()) && setMode("real");
    }

    bool setMode(const QByteArray& mode) { return write("mode", mode); }
    // Prints the answer and the log, then exits with that code.
    bool answer(const QByteArray& output, const QByteArray& log = {}, int exitCode = 0)
    {
        return write("answer", output) && write("log", log) && write("exit", QByteArray::number(exitCode))
            && setMode("answer");
    }
    // Forgets the starts recorded so far.
    void resetCalls()
    {
        QFile::remove(path("calls"));
        QFile::remove(path("overlaps"));
    }

    // The argument lists of the starts so far, each led by its count.
    QList<QStringList> calls() const
    {
        QFile file(path("calls"));
        QList<QStringList> calls;
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size() && !lines[i].isEmpty();) {
            const int count = lines[i].toInt();
            calls << lines.mid(i + 1, count);
            i += count + 1;
        }
        return calls;
    }
    bool sawOverlap() const { return QFile::exists(path("overlaps")); }

private:
    QString path(const char* name) const { return m_folder + QLatin1Char('/') + QLatin1String(name); }
    bool write(const char* name, const QByteArray& contents)
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
    }

    QString m_folder;
};

} // namespace orvanthelix::test
