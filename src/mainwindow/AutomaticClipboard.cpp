/*
 * Copies text and images to the clipboard and runs a delayed copy of the rendered document off the
 * calling thread. Scheduling starts the timer, its timeout starts a pool render, and the render's
 * callback compares the revision and generation noted at the start with the current ones before it
 * copies. m_generation outdates results under way, m_holdRevision blocks one document revision,
 * and m_running keeps a second render from starting beside the first.
 */
#include "mainwindow/AutomaticClipboard.h"

#include "app/SettingsKeys.h"
#include "document/Document.h"
#include "document/DocumentRenderer.h"
#include "mainwindow/PoolTask.h"
#include "mainwindow/StatusDuration.h"
#include "mainwindow/StoredCheckBox.h"
#include "services/DesktopIntegration.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QTimer>

namespace orvanthelix {
namespace {

QClipboard* systemClipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

AutomaticClipboard::AutomaticClipboard(
    Host& host, const Document& document, DesktopIntegration* desktop, QCheckBox* automatic, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_document(document)
    , m_desktop(desktop)
    , m_automatic(automatic)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("automaticClipboardTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(180);
    connect(m_timer, &QTimer::timeout, this, &AutomaticClipboard::updateAutomaticClipboard);
}

void AutomaticClipboard::watchSystemClipboard(std::function<bool()> makesResultsStale)
{
    // The predicate is asked at every clipboard change, not once here. While it answers false the
    // generation stays, so a render under way can still be copied.
    const auto changed = [this, stale = std::move(makesResultsStale)] {
        if (stale())
            ++m_generation;
    };
    if (m_desktop)
        m_desktop->watchClipboard(this, changed);
    else
        connect(systemClipboard(), &QClipboard::dataChanged, this, changed);
}

void AutomaticClipboard::restoreSetting()
{
    // Set before the signal is connected, so loading the setting neither writes it back nor
    // schedules a copy.
    m_automatic->setChecked(readBoolSetting(QSettings(), settingKeys::autoClipboard));
    connect(m_automatic, &QCheckBox::toggled, this, &AutomaticClipboard::storeAutoClipboard);
}

void AutomaticClipboard::copyText(const QString& text)
{
    if (m_desktop)
        m_desktop->copyText(text);
    else
        systemClipboard()->setText(text);
}

void AutomaticClipboard::copyImage(const QImage& image)
{
    if (m_desktop)
        m_desktop->copyImage(image);
    else
        systemClipboard()->setImage(image);
}

void AutomaticClipboard::holdClipboard()
{
    ++m_generation;
    // The hold is tied to one revision: taken at 7, it blocks scheduling and copying while the
    // document is at 7, and 8 passes without an explicit release.
    m_holdRevision = m_host.documentRevision();
    m_timer->stop();
}

void AutomaticClipboard::releaseHold()
{
    ++m_generation;
    m_holdRevision = -1;
}

void AutomaticClipboard::copyFinishedImage()
{
    // The order matters: a busy window commits nothing, and the image test and the render below
    // see the state after the commit.
    if (m_host.isBusy() || !m_host.commitPendingEdits() || m_document.state().baseImage.isNull())
        return;
    m_host.cancelTextRecognition();
    // A running automatic render is dropped and scheduled again.
    releaseHold();
    QString error;
    // Rendered synchronously, unlike the automatic copy, so a failure can be reported with its
    // text.
    const QImage image = renderDocument(m_document.state(), &error);
    if (image.isNull()) {
        m_host.showStatus(error, kPassingStatusMs);
        return;
    }
    copyImage(image);
    m_host.showStatus(tr("Fertiges Bild in die Zwischenablage kopiert."), 0);
}

void AutomaticClipboard::scheduleAutomaticClipboard()
{
    // A burst of changes restarts the countdown and renders once.
    if (m_automatic->isChecked() && !m_host.isClosing() && m_host.documentRevision() != m_holdRevision)
        m_timer->start();
}

void AutomaticClipboard::updateAutomaticClipboard()
{
    const int revision = m_host.documentRevision();
    if (m_host.isClosing() || !m_automatic->isChecked() || m_document.state().baseImage.isNull() || m_running
        || revision == m_holdRevision)
        return;
    // A timeout during a render returns above without restarting the timer. The callback makes up
    // for it: a render of revision 4 that finishes at revision 5 is dropped and the countdown
    // starts again.
    m_running = true;
    const quint64 generation = m_generation;
    // The worker gets its own copy of the state, so edits made meanwhile do not touch what it
    // renders.
    runOnPool<QImage>(
        this, [state = m_document.state()] { return renderDocument(state); },
        [this, revision, generation](const QImage& image) {
            m_running = false;
            const int current = m_host.documentRevision();
            if (m_host.isClosing() || !m_automatic->isChecked() || current == m_holdRevision)
                return;
            if (revision != current || generation != m_generation)
                scheduleAutomaticClipboard();
            else if (!image.isNull())
                copyImage(image);
        });
}

void AutomaticClipboard::stop()
{
    m_timer->stop();
}

void AutomaticClipboard::storeAutoClipboard(bool on)
{
    // While the window is busy the change is refused and the box goes back to the stored value.
    if (m_host.isBusy()) {
        restoreStoredCheck(m_automatic, settingKeys::autoClipboard);
        return;
    }
    QSettings().setValue(settingKeys::autoClipboard, on);
    m_timer->stop();
    if (on)
        scheduleAutomaticClipboard();
}

} // namespace orvanthelix
