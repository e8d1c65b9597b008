#include "program/HandOff.h"

#include "services/DesktopIntegration.h"

#include <QFileInfo>
#include <QMessageBox>

namespace orvanthelix {

HandOffRequest handOffRequest(const StartOptions& options, bool panelMode)
{
    HandOffRequest request;
    if (!options.files.isEmpty()) {
        request.command = QStringLiteral("open");
        request.path = QFileInfo(options.files.first()).absoluteFilePath();
    } else if (options.capture) {
        request.command = QStringLiteral("capture");
    } else if (panelMode) {
        request.command = QStringLiteral("panel");
    } else {
        request.command = QStringLiteral("editor");
    }
    return request;
}

void MessageBoxHandOffPrompt::inform(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.exec();
}

int handOffToRunningInstance(DesktopIntegration& desktop, const QString& dataDirectory,
    const HandOffRequest& request, HandOffPrompt& prompt, int panelTimeoutMs)
{
    const bool accepted = request.command == QLatin1String("panel")
        ? desktop.sendPanelRequest(dataDirectory, panelTimeoutMs)
        : desktop.sendCommand(dataDirectory, request.command, request.path);
    if (accepted)
        return 0;
    prompt.inform(QStringLiteral("Orvanthelix"),
        QObject::tr("Orvanthelix ist bereits geöffnet. Bitte das vorhandene Fenster verwenden."));
    return 1;
}

} // namespace orvanthelix
