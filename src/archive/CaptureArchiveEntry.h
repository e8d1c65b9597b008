#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvanthelix {

struct ArchiveDateLabelMemo;

enum class CaptureArchiveEntryKind {
    Image = 0, // a project file with a thumbnail
    Video = 1, // an entry folder
};

// One entry of the capture archive as listed to its views.
struct CaptureArchiveEntry {
    QString id;
    QDateTime created; // the time in the id, UTC
    QString filePath;      // project file, or the video's media copy
    QString thumbnailPath; // empty when there is no safe thumbnail
    CaptureArchiveEntryKind kind = CaptureArchiveEntryKind::Image;
    QString mediaPath; // video entries only
    qint64 durationMs = 0;
    qint64 sizeBytes = 0; // every file of the entry, its sidecar included
    QString projectPath;  // video entries only: the stored edit
    QStringList tags;
    QString application;
    QString website;
    bool stepCapture = false;

    // The entry's own label (a video's), else the creation time as a local
    // short date and time, made when first asked for: a listing formats no
    // dates. Safe on any thread.
    QString label() const;
    void setLabel(const QString& label) { m_label = label; }
    // Lets this entry and all its later copies make the date label once
    // between them (per locale), as a listing's entries do.
    void shareDateLabel();

private:
    QString m_label;
    std::shared_ptr<ArchiveDateLabelMemo> m_dateLabel;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::CaptureArchiveEntry)
