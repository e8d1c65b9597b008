#pragma once

#include "support/TestEnvironment.h"

#include "ocr/ExecutableLookup.h"

#include <QFile>
#include <QStringList>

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

} // namespace orvanthelix::test
