/*
 * Passes this start on to an instance that already runs and reports the outcome. handOffRequest
 * reduces the options to one command, with a path for "open". handOffToRunningInstance sends it
 * and returns 0 if it was accepted. Otherwise handOffRefusalText words the refusal, which goes to
 * the error stream and, without a terminal, also into a prompt, and the result is 1.
 */
#include "program/HandOff.h"

#include "foundation/LocalPath.h"
#include "services/DesktopIntegration.h"

#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <climits>
#include <cstdio>

#include <unistd.h>

namespace orvanthelix {

namespace {

// A file name as one line may hold it: control characters (a line feed in a
// name among them) become "?".
QString shownName(const QString& path)
{
    QString shown = path;
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return shown;
}

QString workingFolder()
{
    // getcwd gives the folder's bytes, which localPathFromBytes turns into text in the same way
    // for every name. Qt's own answer is used only when the call fails, for instance because the
    // folder was deleted or its path does not fit the buffer.
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? os::localPathFromBytes(QByteArray(buffer)) : QDir::currentPath();
}

} // namespace

HandOffRequest handOffRequest(const StartOptions& options, bool panelMode)
{
    HandOffRequest request;
    // A file wins over the capture option, and that wins over panel mode; a start asks for one
    // thing only.
    if (!options.files.isEmpty()) {
        request.command = QStringLiteral("open");
        // An empty argument stays empty: the running instance names it. The
        // name may hold bytes that are not UTF-8, so it is made absolute as
        // text (QFileInfo would re-encode it).
        const QString& file = options.files.first();
        // Without this case an empty argument would turn into the working folder itself. Joining
        // is pure text work: "../b.png" in /data/a becomes /data/b.png, links are not resolved and
        // the file need not exist.
        if (file.isEmpty())
            request.path = QString();
        else if (QDir::isAbsolutePath(file))
            request.path = QDir::cleanPath(file);
        else
            request.path = QDir::cleanPath(workingFolder() + QLatin1Char('/') + file);
    } else if (options.capture) {
        request.command = QStringLiteral("capture");
    } else if (panelMode) {
        request.command = QStringLiteral("panel");
    } else {
        request.command = QStringLiteral("editor");
    }
    return request;
}

QString handOffRefusalText(const HandOffRequest& request, ActivationRefusal refusal)
{
    // Cleaned before it enters any text, because the caller prints the result as a single line.
    const QString name = shownName(request.path);
    // There is no default, so a compiler that checks enum switches can point out a value added
    // later.
    switch (refusal) {
    case ActivationRefusal::None:
        return QString();
    case ActivationRefusal::Unanswered:
        return QObject::tr("Orvanthelix ist bereits geöffnet, antwortet aber nicht.");
    case ActivationRefusal::Unexplained:
    case ActivationRefusal::UnknownCommand:
        return QObject::tr("Orvanthelix ist bereits geöffnet und hat die Anfrage abgelehnt.");
    case ActivationRefusal::Busy:
        return QObject::tr("Orvanthelix ist gerade beschäftigt (Aufnahme, Dialog oder eine andere Datei wird geöffnet). "
                           "Bitte später noch einmal versuchen.");
    case ActivationRefusal::EmptyPath:
        return QObject::tr("Es wurde kein Dateiname angegeben.");
    case ActivationRefusal::RelativePath:
        return QObject::tr("Der Dateipfad ist nicht vollständig: %1").arg(name);
    case ActivationRefusal::Missing:
        return QObject::tr("Die Datei gibt es nicht: %1").arg(name);
    case ActivationRefusal::LinkLoop:
        return QObject::tr("Die Verknüpfungen der Datei bilden eine Schleife: %1").arg(name);
    case ActivationRefusal::Folder:
        return QObject::tr("Das ist ein Ordner, keine Datei: %1").arg(name);
    case ActivationRefusal::NotRegularFile:
        return QObject::tr("Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet: %1").arg(name);
    case ActivationRefusal::Unreadable:
        return QObject::tr("Die Datei ist nicht lesbar: %1").arg(name);
    }
    // Reached only by a value that matches none of the cases.
    return QString();
}

void MessageBoxHandOffPrompt::inform(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    box.setTextFormat(Qt::PlainText); // the text quotes a file name
    // A local loop lets two events end the wait, the user closing the box or the timer running
    // out, so a notice nobody attends to does not keep the process alive. The box is a local
    // object and disappears on return.
    QEventLoop loop;
    QTimer closing;
    closing.setObjectName(QStringLiteral("handOffNoticeTimer"));
    closing.setSingleShot(true);
    QObject::connect(&closing, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    // Started before the loop runs; its timeout is delivered only once exec() handles events.
    closing.start(m_displayMs);
    loop.exec();
}

int handOffToRunningInstance(DesktopIntegration& desktop, const QString& dataDirectory,
    const HandOffRequest& request, const HandOffNotice& notice, int panelTimeoutMs)
{
    // Only the panel request carries a time limit from here. It sends no path, and handOffRequest
    // sets none for it.
    const ActivationReply reply = request.command == QLatin1String("panel")
        ? desktop.sendPanelRequest(dataDirectory, panelTimeoutMs)
        : desktop.sendCommand(dataDirectory, request.command, request.path);
    if (reply.accepted())
        return 0;
    const QString text = handOffRefusalText(request, reply.refusal);
    // The name goes out in the bytes the file system holds.
    const QByteArray line = "Orvanthelix: " + os::localPathBytes(text) + '\n';
    // Written whether or not a prompt follows, and flushed first, since inform() may block until
    // its notice closes.
    std::fwrite(line.constData(), 1, std::size_t(line.size()), notice.errors);
    std::fflush(notice.errors);
    if (!notice.terminal)
        notice.prompt.inform(QStringLiteral("Orvanthelix"), text);
    return 1;
}

bool standardErrorIsTerminal()
{
    // isatty gives 1 only for a terminal; output redirected to a file or a pipe gives 0.
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace orvanthelix
