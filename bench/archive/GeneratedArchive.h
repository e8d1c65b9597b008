#pragma once

// An archive folder of generated entries for the benchmarks that need a
// large archive: placeholder project files and thumbnails, sidecars on every
// second entry, and video entry folders with their manifests.

#include "archive/ArchiveFiles.h"
#include "foundation/CompactJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <map>
#include <memory>
#include <utility>

namespace orvanthelix::bench {

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An archive folder with the given numbers of image and video entries: every
// image has a thumbnail, every second entry a sidecar.
class GeneratedArchive {
public:
    GeneratedArchive(int images, int videos)
    {
        m_root = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/archive");
        QDir().mkpath(m_root);
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
        const QByteArray sidecar =
            compactJson({{"version", 1}, {"tags", QJsonArray{"Rechnung", "Projekt"}}, {"application", "Firefox"},
                {"website", "example.org"}});
        for (int i = 0; i < images + videos; ++i) {
            const QString id = start.addSecs(i * 61).toString(QStringLiteral("yyyyMMddTHHmmsszzz")) + '-'
                + QUuid::createUuid().toString(QUuid::WithoutBraces);
            if (i % 2 == 0)
                writeBytes(sidecarPath(m_root, id), sidecar);
            if (i < images) {
                writeBytes(archiveFilePath(m_root, id, ".orvanthelix"), QByteArray(2048, 'p'));
                writeBytes(archiveFilePath(m_root, id, ".png"), QByteArray(512, 't'));
                continue;
            }
            const QString folder = archiveFilePath(m_root, id, ".video");
            QDir().mkpath(folder);
            writeBytes(folder + "/media.mp4", QByteArray(4096, 'v'));
            writeBytes(folder + "/thumbnail.png", QByteArray(512, 't'));
            writeBytes(folder + "/project.json", "{}");
            writeBytes(folder + "/manifest.json",
                compactJson({{"version", 1}, {"type", "video"}, {"mediaFile", "media.mp4"}, {"durationMs", 5000},
                    {"label", "Clip"}}));
        }
    }
    QString root() const { return m_root; }

private:
    QTemporaryDir m_dir;
    QString m_root;
};

// The archive of that shape, made the first time a benchmark program asks
// for it and kept until the program ends.
inline const GeneratedArchive& generatedArchiveOnce(int images, int videos)
{
    static std::map<std::pair<int, int>, std::unique_ptr<GeneratedArchive>> archives;
    auto& slot = archives[{images, videos}];
    if (!slot)
        slot = std::make_unique<GeneratedArchive>(images, videos);
    return *slot;
}

} // namespace orvanthelix::bench
