// Saves into an archive for the crash tests until it is killed: keeps two
// image entries, writes a new revision of both in every round and imports a
// video, so that a kill at any moment can land in any step of a write.
// Arguments: the archive root, the first revision, the video file to import.
// Prints "saved" after every write that was stored.

#include "RevisionDocument.h"

#include "archive/CaptureArchive.h"

#include <QGuiApplication>
#include <QJsonObject>

#include <cstdio>

using namespace orvanthelix;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4)
        return 2;
    CaptureArchive archive(QString::fromLocal8Bit(argv[1]));
    int revision = QByteArray(argv[2]).toInt();
    const QString video = QString::fromLocal8Bit(argv[3]);

    QStringList images;
    for (const CaptureArchiveEntry& entry : archive.entries()) {
        if (entry.kind == CaptureArchiveEntryKind::Image)
            images << entry.id;
    }
    while (images.size() < 2)
        images << archive.addImage(test::revisionDocument(revision), revision, QString(), QString());

    const auto round = [&] {
        ++revision;
        for (const QString& id : std::as_const(images))
            archive.updateImage(id, test::revisionDocument(revision), revision, QString(), QString());
        archive.addVideo(video, QImage(), 1000, QJsonObject(), 1, QStringLiteral("Clip"), QString(), QString());
    };
    QObject::connect(&archive, &CaptureArchive::idleChanged, &archive, [&](bool idle) {
        if (idle)
            round();
    });
    QObject::connect(&archive, &CaptureArchive::saved, &archive, [] {
        std::puts("saved");
        std::fflush(stdout);
    });
    round();
    return app.exec();
}
