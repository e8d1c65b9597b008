// Writes the seed corpus of fuzz_read_project into the folder given as the
// only argument: small projects of every kind of content.

#include "DocumentFixtures.h"
#include "ProjectFixtures.h"
#include "TestFiles.h"

#include "document/ProjectWriter.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

using namespace orvanthelix;

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // The count is tested first, so the argument is read only if it exists. mkpath also succeeds
    // for a folder that is already there. Wrong usage ends with status 2, a failed write further
    // down with 1.
    if (argc != 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: fuzz_project_seeds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    // Differs from the every-kind project only in its null crop and default-constructed
    // background.
    DocumentState uncropped = test::everyKindDocument(QSize(16, 12), QSize(3, 2));
    uncropped.crop = QRect();
    uncropped.background = BackgroundStyle();
    const QList<std::pair<QString, DocumentState>> documents{
        {QStringLiteral("plain"), test::plainDocument(QSize(4, 3))},
        {QStringLiteral("every-kind"), test::everyKindDocument(QSize(16, 12), QSize(3, 2))},
        {QStringLiteral("default-background"), uncropped},
    };
    // Each name becomes a file name. The loop has to run before the ZIP step below, which reads
    // every-kind.orvanthelix back from the folder.
    for (const auto& [name, state] : documents) {
        const QString path = folder.filePath(name + QStringLiteral(".orvanthelix"));
        QString error;
        if (!writeProject(path, state, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
            return 1;
        }
    }

    // The same content as other ZIP writers may store it.
    const QList<test::ZipMember> members = test::zipMembers(test::readFile(folder.filePath(QStringLiteral("every-kind.orvanthelix"))));
    // A copy, because the unchanged members are still needed for the deflated seed. The added
    // entry holds the plain word "preview", not a real picture.
    QList<test::ZipMember> withPreview = members;
    withPreview.append({QStringLiteral("preview.png"), QByteArray("preview")});
    // An empty member list fails the run, so no seed is written from an archive that could not be
    // read back.
    if (members.isEmpty()
        || !test::writeFile(folder.filePath(QStringLiteral("deflated.orvanthelix")), test::zipBytes(members, "zip:compression=deflate"))
        || !test::writeFile(folder.filePath(QStringLiteral("preview.orvanthelix")), test::zipBytes(withPreview)))
        return 1;
    return 0;
}
