/*
 * Carries out the application's desktop requests by passing them on: window requests go to the
 * surfaces of the active os backend, copied content to Qt's clipboard, and commands for a running
 * instance to the activation functions. Backend window calls take the native handle that
 * surfaceHandle() gives for a widget. A refused pin and the origin status are emitted from the
 * event loop, so the caller has returned before its slots run. Two things last between calls: the
 * activation server, which has to be told to listen, and the last compositing answer, which a
 * timer compares with a new one.
 */
#include "platform/windows/WindowsDesktop.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/OpenWithChooser.h"
#include "platform/windows/ActivationClient.h"
#include "platform/windows/CaptureSurface.h"
#include "platform/windows/WindowPresentation.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace orvanthelix::windows {

WindowsDesktop::WindowsDesktop(QObject* parent)
    : DesktopIntegration(parent)
{
    connect(&m_activation, &ActivationServer::requested, this, &DesktopIntegration::activationRequested);
    // Inert where the desktop backend is not available.
    auto* presentation = new WindowPresentation(this);
    // The filter sits on the application object, so it sees the events of every window in the GUI
    // thread. Without a backend the object still exists as a child but receives nothing.
    if (os::activeBackend().isAvailable())
        QCoreApplication::instance()->installEventFilter(presentation);
}

WindowsDesktop::~WindowsDesktop() = default;

WindowDecorationOption WindowsDesktop::windowDecorationOption() const
{
    return {};
}

WindowDecorationState WindowsDesktop::windowDecoration(bool) const
{
    return {false, QString()};
}

// Reaches only the windows that exist at the time of the call, so a window created later keeps its
// own look until this is called again.
void WindowsDesktop::setDarkTitleBars(bool dark)
{
    os::Surfaces& system = os::activeBackend().surfaces();
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Windows without a native window yet are left for the next call.
        if (window->testAttribute(Qt::WA_WState_Created))
            system.setDarkDecoration(surfaceHandle(window), dark);
    }
}

void WindowsDesktop::refreshOriginStatus()
{
    // With this as the context object, the queued call is dropped if the desktop object is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        Q_EMIT originStatusChanged(QCoreApplication::translate(
            "WindowsPlatform",
            "Die zugeordnete Anwendung wird erkannt. Website-Erkennung ist noch nicht verfügbar; Website-Angaben bleiben leer."));
    });
}

bool WindowsDesktop::openWith(const QStringList& files, QWidget* parent, QString*)
{
    // The list is taken whole or not at all: one bad entry refuses every file. A list of exactly
    // kOpenWithLimit files still passes.
    if (files.isEmpty() || files.size() > kOpenWithLimit)
        return false;
    for (const QString& file : files) {
        const QFileInfo info(file);
        // A relative path is refused even if the file exists, because it would depend on the
        // working directory. isFile() also turns away folders and missing files.
        if (info.isRelative() || !info.isFile())
            return false;
    }
    // The handle must be that of the top-level window, hence window(), as parent may be a widget
    // inside it. 0 stands for no parent.
    const quint64 parentWindow = parent ? surfaceHandle(parent->window()) : 0;
    auto* chooser = new os::OpenWithChooser(this);
    // Connected before offer(), so a result reported during that call is not lost. The chooser is
    // the sender here and may still be running its own code, so it is deleted later and not at
    // once.
    connect(chooser, &os::OpenWithChooser::finished, this, [this, chooser](bool offered) {
        chooser->deleteLater();
        Q_EMIT openWithFinished(offered,
            offered ? QString()
                    : QCoreApplication::translate("WindowsPlatform",
                          "Die Anwendungsauswahl wurde abgebrochen oder konnte nicht geöffnet werden."));
    });
    chooser->offer(files, parentWindow);
    // True means only that the files were handed to the chooser. Whether they were offered comes
    // with openWithFinished.
    return true;
}

void WindowsDesktop::activateWindow(QWidget* window, const QString&)
{
    if (!window)
        return;
    // show() alone would leave a minimised window minimised. The native handle is asked for last,
    // when the window has been shown.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    os::activeBackend().surfaces().bringToForeground(surfaceHandle(window));
}

bool WindowsDesktop::minimizeInsteadOfHide(QWindow*) const
{
    return false;
}

// The stay-on-top flag is only a wish to the window manager: the desktop is
// asked to keep the shown window above every other window, and a refusal is
// reported from the event loop, after the caller has finished pinning.
void WindowsDesktop::pinWindow(QWidget* window)
{
    if (!window)
        return;
    if (os::activeBackend().surfaces().keepAbove(surfaceHandle(window)))
        return;
    // The window may be deleted before the event loop gets here. QPointer then turns null and no
    // failure is reported for it.
    QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(window)] {
        if (window)
            Q_EMIT windowPinningFailed(window, QCoreApplication::translate("WindowsPlatform",
                "Das angeheftete Fenster kann auf diesem Desktop nicht im Vordergrund gehalten werden."));
    });
}

void WindowsDesktop::watchClipboard(QObject* context, std::function<void()> onChange)
{
    // The connection ends with context, so whatever onChange captures must live at least as long
    // as that object.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, context, std::move(onChange));
}

void WindowsDesktop::copyText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void WindowsDesktop::copyImage(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

bool WindowsDesktop::panelSupported() const
{
    return os::activeBackend().isAvailable();
}

bool WindowsDesktop::watchCompositing()
{
    // Read anew on each call, but the timer is made once. A change first noticed here is returned
    // to the caller and not signalled, since the next tick already compares with the new value.
    m_composites = os::activeBackend().surfaces().compositingManagerRuns();
    if (!m_compositingWatch) {
        m_compositingWatch = new QTimer(this);
        m_compositingWatch->setObjectName(QStringLiteral("compositingWatch"));
        m_compositingWatch->setInterval(kCompositingPollMs);
        connect(m_compositingWatch, &QTimer::timeout, this, [this] {
            const bool composites = os::activeBackend().surfaces().compositingManagerRuns();
            // exchange() stores the new answer and gives back the old one, so a change is
            // signalled once: answers true, false, false emit only at the second.
            if (composites != std::exchange(m_composites, composites))
                Q_EMIT compositingChanged(composites);
        });
        m_compositingWatch->start();
    }
    return m_composites;
}

QString WindowsDesktop::placePanel(QWidget* panel, QScreen* screen, PanelEdge edge, double offset)
{
    if (!panel || !screen)
        return QCoreApplication::translate("WindowsPlatform", "Der Monitor für das Aufnahmepanel ist nicht verfügbar.");
    // The rule the panel itself expects, so a dropped panel lands where it was dropped.
    const QRect geometry = panelGeometry(screen->geometry(), screen->availableGeometry(), panel->size(), edge, offset);
    // Only the size of the panel is used for the rectangle, so it must have its final size before
    // it is placed.
    return presentCaptureSurface(panel, screen, geometry, false, false);
}

ActivationReply WindowsDesktop::sendCommand(const QString& dataDir, const QString& command, const QString& path)
{
    return sendActivationCommand(dataDir, command, path);
}

ActivationReply WindowsDesktop::sendPanelRequest(const QString& dataDir, int timeoutMs)
{
    return sendActivationPanelRequest(dataDir, timeoutMs);
}

bool WindowsDesktop::listen(const QString& dataDir)
{
    return m_activation.listen(dataDir);
}

void WindowsDesktop::setActivationAllowed(std::function<bool()> allowed)
{
    m_activation.setAllowed(std::move(allowed));
}

void WindowsDesktop::setActivationConnectionLimit(int ms)
{
    m_activation.setConnectionLimit(ms);
}

} // namespace orvanthelix::windows
