#pragma once

#include <QProcess>
#include <QString>
#include <QTest>

namespace orvanthelix::test {

// Another process that holds the lock file at lockPath while this object lives.
class PresetLockHolder {
public:
    explicit PresetLockHolder(const QString& lockPath)
    {
        m_process.start(QStringLiteral(PRESET_LOCK_HOLDER), {lockPath});
        m_locked = m_process.waitForStarted() && m_process.waitForReadyRead(10000)
            && m_process.readLine().trimmed() == "locked";
    }

    ~PresetLockHolder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

    bool isLocked() const { return m_locked; }

private:
    QProcess m_process;
    bool m_locked = false;
};

} // namespace orvanthelix::test
