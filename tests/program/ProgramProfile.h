#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace orvanthelix::test {

// The real program in a fresh profile of its own: a home, temporary, data
// and configuration folder below one temporary folder, offscreen unless the
// environment is changed.
class ProgramProfile {
public:
    ProgramProfile()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("home"));
        QDir(m_folder.path()).mkpath(QStringLiteral("work"));
        QDir(m_folder.path()).mkpath(QStringLiteral("tmp"));
        environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    QString dataDirectory() const { return m_folder.filePath(QStringLiteral("data/Orvanthelix/Orvanthelix")); }
    // Where the program runs; relative file names are resolved here.
    QString workFolder() const { return m_folder.filePath(QStringLiteral("work")); }

    void start(QProcess& process, const QStringList& arguments) const
    {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workFolder());
        process.start(QStringLiteral(ORVANTHELIX_PROGRAM), arguments);
    }

    // Runs to its end (at most 30 s).
    bool run(QProcess& process, const QStringList& arguments) const
    {
        start(process, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

private:
    QTemporaryDir m_folder;
};

} // namespace orvanthelix::test
