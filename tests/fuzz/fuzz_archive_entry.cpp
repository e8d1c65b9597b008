// Feeds arbitrary bytes to the readers of an archived video entry: its
// sidecar of tags and origin, its manifest and its stored edit. The first
// byte picks the file the rest replaces; the other files stay valid, so the
// readers behind the one under test are reached.

#include "FuzzFiles.h"
#include "JsonMutator.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveSidecar.h"
#include "archive/ArchiveVideoEntry.h"
#include "archive/ArchiveVideoProject.h"

#include <QCoreApplication>

using namespace orvanthelix;

namespace {

const QString kId = QStringLiteral("20260101T120000000-0123abcd-4567-89ab-cdef-0123456789ab");

struct Entry {
    QString root;
    QString folder;
};

const Entry& entry()
{
    static const Entry made = [] {
        Entry e;
        e.root = fuzz::scratchFolder().filePath(QStringLiteral("archive"));
        QString error;
        if (!openArchiveRoot(e.root, &error))
            std::abort();
        e.folder = videoFolderPath(e.root, kId);
        if (!QDir().mkpath(e.folder))
            std::abort();
        fuzz::writeFile(e.folder + QStringLiteral("/media.mp4"), "not really a video");
        return e;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Entry& e = entry();
    QByteArray files[] = {R"({"version":1,"tags":["a"]})",
        R"({"version":1,"type":"video","mediaFile":"media.mp4","durationMs":1000,"label":"x"})", "{}"};
    files[data[0] % 3] = fuzz::bytesOf(data + 1, size - 1);
    fuzz::writeFile(sidecarPath(e.root, kId), files[0]);
    fuzz::writeFile(e.folder + QStringLiteral("/manifest.json"), files[1]);
    fuzz::writeFile(e.folder + QStringLiteral("/project.json"), files[2]);

    CaptureArchiveEntry listed;
    listed.id = kId;
    applySidecar(e.root, listed);
    QStringList tags;
    if (!normalizeTags(listed.tags, &tags) || tags != listed.tags || hasControlCharacter(listed.application)
        || hasControlCharacter(listed.website))
        std::abort();
    QJsonObject sidecar;
    sidecarForRewrite(sidecarPath(e.root, kId), &sidecar);

    const QJsonObject manifest = readVideoManifest(e.root, kId);
    if (!manifest.isEmpty()) {
        if (!videoMediaPath(e.root, kId, manifest).startsWith(e.folder + QLatin1Char('/')))
            std::abort();
        listVideoFolder(e.root, kId, manifest);
        videoEntryFileNames(manifest);
    }

    const QDir folder(e.folder);
    QJsonObject project = readStoredVideoProject(folder);
    const QStringList assets = archiveAssetNames(project);
    for (const QString& name : assets) {
        if (!isAssetName(name))
            std::abort();
    }
    resolveClipAssets(project, assets, folder);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    // The selector byte stays; the file behind it is mutated as JSON.
    if (size < 1 || maxSize < 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    return 1 + fuzz::mutateJson(data + 1, size - 1, maxSize - 1, seed);
}
