#pragma once

// Stand-in programs for the recorder tests: one shell script of this folder
// installed under the names of the programs it plays, first on PATH, and a
// scenario folder it reads what to print and do from.

#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace orvanthelix::test {

// What the stand-in ffmpeg lists as PulseAudio sources.
inline constexpr char kStandInPulseSources[] = "Auto-detected sources for pulse:\n"
                                               "* null.monitor [Monitor of Null Output] (audio)\n"
                                               "  mic1 [USB-Mikrofon] (audio)\n";

// PATH and the scenario variable point at the programs and the scenario for
// as long as the object lives. Without `keepSystemPath`, PATH holds the
// stand-ins alone, so that no program they do not play is found either.
class StandInTools {
public:
    StandInTools(const QString& script, const char* scenarioVariable, const QStringList& programs,
        bool keepSystemPath = true)
        : m_path(qgetenv("PATH"))
        , m_scenarioVariable(scenarioVariable)
    {
        const QString source = sourceDir() + QStringLiteral("/tests/platform/windows/") + script;
        m_ready = m_programs.isValid() && m_scenario.isValid();
        for (const QString& name : programs)
            m_ready = m_ready && QFile::copy(source, program(name))
                && QFile::setPermissions(program(name), QFile::ReadOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_programs.path()) + (keepSystemPath ? ':' + m_path : QByteArray()));
        qputenv(m_scenarioVariable, QFile::encodeName(m_scenario.path()));
    }
    ~StandInTools()
    {
        qputenv("PATH", m_path);
        qunsetenv(m_scenarioVariable);
    }
    StandInTools(const StandInTools&) = delete;
    StandInTools& operator=(const StandInTools&) = delete;

    bool isReady() const { return m_ready; }
    QString program(const QString& name) const { return m_programs.filePath(name); }
    QString scenarioFile(const QString& name) const { return m_scenario.filePath(name); }
    bool write(const QString& name, const QByteArray& contents) const
    {
        QFile file(scenarioFile(name));
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }
    QByteArray read(const QString& name) const
    {
        QFile file(scenarioFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

protected:
    // For the scenario files a subclass writes at construction.
    void requireReady(bool ok) { m_ready = m_ready && ok; }

private:
    QByteArray m_path;
    const char* m_scenarioVariable;
    QTemporaryDir m_programs;
    QTemporaryDir m_scenario;
    bool m_ready = true;
};

// The first line a showinfo filter prints, as ffmpeg 5.1 spells it.
inline QByteArray showinfoConfigLine(const char* instance)
{
    return QByteArray("[") + instance + " @ 0x55d0c3a4e2c0] config in time_base: 1/1000000, frame_rate: 30/1\n";
}

} // namespace orvanthelix::test
