#include "program/SmokeTest.h"

#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"
#include "document/RasterExport.h"
#include "mainwindow/MainWindow.h"

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace orvanthelix {

int smokeTestResult(MainWindow& window)
{
    static constexpr QSize kTestImageSize(800, 500);
    const DocumentState& state = window.document().state();

    bool exported = false;
    QString exportPath;
    const QTemporaryDir folder;
    if (folder.isValid()) {
        const QString projectPath = folder.filePath(QStringLiteral("check.orvanthelix"));
        exportPath = folder.filePath(QStringLiteral("check.png"));
        if (writeProject(projectPath, state)) {
            if (const std::optional<DocumentState> readBack = readProject(projectPath))
                exported = exportRasterImage(exportPath, *readBack, "PNG", Qt::white);
        }
    }
    const bool failed = state.baseImage.isNull() || state.baseImage.size() != kTestImageSize
        || window.grab().isNull() || !exported || QImage(exportPath).size() != kTestImageSize;
    return failed ? 1 : 0;
}

} // namespace orvanthelix
