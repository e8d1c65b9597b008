#pragma once

#include "foundation/FileDescriptor.h"

#include <QString>

// Staging folders: a write prepares its files in a private folder of the
// archive root, ".write-XXXXXX" for an image and ".video-write-XXXXXX" for a
// video import, and publishes them by rename on the same file system, so a
// new revision costs its own size once. The write that made a folder holds a
// lock on it while it runs; a folder that nobody holds was left by a process
// that ended mid-write, and the next opening of the archive removes it.

namespace orvanthelix {

enum class StagingKind {
    Image,       // ".write-XXXXXX"
    VideoImport, // ".video-write-XXXXXX"
};

class ArchiveStagingFolder {
public:
    // A new folder in root, owner-only (0700), locked for this write.
    ArchiveStagingFolder(const QString& root, StagingKind kind);
    // Removes the folder with the files in it, unless it was moved away.
    ~ArchiveStagingFolder();
    ArchiveStagingFolder(const ArchiveStagingFolder&) = delete;
    ArchiveStagingFolder& operator=(const ArchiveStagingFolder&) = delete;

    bool isValid() const { return m_folder.isOpen(); }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

    // Moves a file of this folder over target in one rename: a file there is
    // replaced atomically. The caller checks target right before. Empty on
    // success, else the system's reason.
    QString publishFile(const QString& path, const QString& target) const;
    // Renames the whole folder to target, where nothing may be; the folder
    // then stays. Used when the folder itself becomes the entry.
    bool moveTo(const QString& target);

private:
    QString m_path;
    os::FileDescriptor m_folder; // holds the lock
    bool m_moved = false;
};

// Removes the staging folders of root that no running write holds, in this
// process or another. Only this user's folders with the two names, no links,
// holding nothing but regular files, are removed; anything else stays as it
// is. For a root that has just passed isSafeArchiveRoot.
void reclaimStagingFolders(const QString& root);

} // namespace orvanthelix
