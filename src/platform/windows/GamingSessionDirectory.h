#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QLockFile;
class QTemporaryDir;

namespace orvanthelix::windows {

// The private folder one gaming run records into: <cache>/"windows-gaming"/
// "session-XXXXXX" (0700), holding the owner marker "owner.txt" and the
// lock "session.lock" that the run holds from start to end, beside the ring
// segments, their list and the sound chunks.
//
// A run that died leaves its folder behind with the marker and an abandoned
// lock. The next run deletes such folders, and only those: a folder of this
// root named "session-…" whose marker is exactly ours, which holds no
// symbolic link anywhere inside and whose lock nobody holds.
class GamingSessionDirectory {
public:
    GamingSessionDirectory();
    ~GamingSessionDirectory(); // releases the session
    GamingSessionDirectory(const GamingSessionDirectory&) = delete;
    GamingSessionDirectory& operator=(const GamingSessionDirectory&) = delete;

    // The exact content of "owner.txt".
    static QByteArray markerText();
    // <cache>/"windows-gaming".
    static QString defaultRoot();

    // Removes stale folders of root, then makes a fresh session folder in it,
    // marked and locked. false when the root is a symbolic link or cannot be
    // made, or the folder cannot be made, marked or locked; a folder made
    // before the failure stays until release.
    bool create(const QString& root = defaultRoot());
    // Unlocks and removes the session folder with all its contents.
    void release();

    bool isActive() const { return m_folder != nullptr; }
    // The session folder's absolute path; empty outside a session.
    QString path() const;

    // Whether path is a stale-folder candidate: not a link, directly inside
    // root, named "session-…", with an "owner.txt" that is no link and holds
    // exactly the marker.
    static bool isOwnedSessionFolder(const QString& path, const QString& root);

private:
    void removeStaleFolders(const QString& root) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace orvanthelix::windows
