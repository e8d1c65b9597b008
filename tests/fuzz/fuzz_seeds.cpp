// Writes the seed corpus of every fuzz target but the project reader's into
// <folder>/<target>/, from the program's own writers.

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "services/ActivationMessage.h"
#include "video/model/MediaTrackJson.h"
#include "video/model/VideoOverlayJson.h"
#include "video/model/VideoPresentationJson.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

using namespace orvanthelix;

namespace {

bool write(const QDir& folder, const QString& target, const QString& name, const QByteArray& bytes)
{
    if (!folder.mkpath(target))
        return false;
    QFile file(folder.filePath(target + QLatin1Char('/') + name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray encoded(const char* format, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc != 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;

    ok &= write(folder, QStringLiteral("fuzz_decode_picture"), QStringLiteral("small.png"), encoded("PNG", QSize(5, 3)));
    ok &= write(folder, QStringLiteral("fuzz_decode_picture"), QStringLiteral("small.jpg"), encoded("JPEG", QSize(9, 7)));

    for (const char* command : {"open", "capture", "panel", "editor"}) {
        ok &= write(folder, QStringLiteral("fuzz_activation_channel"), QString::fromLatin1(command),
            ActivationMessage{QString::fromLatin1(command), QStringLiteral("/home/u/Bilder/a b.png")}.toBytes());
    }
    ok &= write(folder, QStringLiteral("fuzz_activation_channel"), QStringLiteral("refusal"),
        activationRefusalLine(ActivationRefusal::NotRegularFile));

    AccessibilityWorkerRequest request;
    request.parentPid = 4242;
    request.website = true;
    request.scroll = true;
    request.windows.append(WindowIdentity());
    ok &= write(folder, QStringLiteral("fuzz_accessibility_worker"), QStringLiteral("request"),
        accessibilityWorkerRequestJson(request));
    AccessibleRegionSnapshot snapshot;
    ok &= write(folder, QStringLiteral("fuzz_accessibility_worker"), QStringLiteral("reply"),
        accessibilityWorkerReplyLine(snapshot, true, true));

    ok &= write(folder, QStringLiteral("fuzz_local_path"), QStringLiteral("plain"), "/home/u/Bilder/Bildschirmfoto.png");
    ok &= write(folder, QStringLiteral("fuzz_local_path"), QStringLiteral("latin1"), "/home/u/Bilder/\xe4rger.png");

    const QJsonObject edits{{QStringLiteral("overlays"), videoOverlaysToJson({})},
        {QStringLiteral("tracks"), mediaTracksToJson({MediaTrack()})},
        {QStringLiteral("presentation"), videoPresentationToJson(VideoPresentation())}};
    ok &= write(folder, QStringLiteral("fuzz_video_model_json"), QStringLiteral("defaults"),
        QJsonDocument(edits).toJson(QJsonDocument::Compact));
    return ok ? 0 : 1;
}
