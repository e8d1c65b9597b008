#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanthelix::test {

// A named pipe with nobody at its other end: a reader that opens it the
// ordinary way waits until a writer comes. release() is that writer, so a
// test whose reader got stuck fails instead of hanging for ever.
class NamedPipe {
public:
    explicit NamedPipe(QString path)
        : m_path(std::move(path))
    {
        m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
    }
    ~NamedPipe()
    {
        release();
        ::unlink(QFile::encodeName(m_path).constData());
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool isMade() const { return m_made; }
    const QString& path() const { return m_path; }

    // Opens the writing end and closes it at once: a blocked reader sees the
    // end of the file.
    void release() const
    {
        const int writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }

private:
    QString m_path;
    bool m_made = false;
};

} // namespace orvanthelix::test
