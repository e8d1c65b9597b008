#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QSaveFile>

class QIODevice;

namespace orvanthelix {

// One installer download on its way to disk: every byte goes into a save
// file and a SHA-256 as it arrives, up to a byte cap, so the digest is known
// the moment the transfer ends and nothing reaches the final name before it
// has been checked.
class InstallerDownload {
public:
    InstallerDownload(const QString& path, qint64 byteLimit);

    bool open();

    // Moves what source holds into the file and the hash, 64 KiB at a time.
    // Fails the download (and reads no further) when the bytes would pass
    // the cap or the file takes fewer bytes than it was given.
    void writeAvailable(QIODevice& source);

    bool failed() const { return m_failed; }
    qint64 received() const { return m_received; }
    QByteArray digest() const { return m_hash.result(); }
    QString path() const { return m_file.fileName(); }

    // Puts the written bytes under their final name once they are on disk.
    bool commit();
    // Drops the written bytes; nothing stays behind.
    void discard();

private:
    QSaveFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QByteArray m_chunk;
    qint64 m_byteLimit;
    qint64 m_received = 0;
    bool m_failed = false;
};

} // namespace orvanthelix
