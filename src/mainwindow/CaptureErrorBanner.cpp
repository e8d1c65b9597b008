/*
 * Shows an error text until a single-shot timer, or a later archive success, takes it down. The
 * failure methods record the origin in dynamic properties and then pass through showError, while
 * clearError is the common way out that also removes those properties.
 */
#include "mainwindow/CaptureErrorBanner.h"

#include <QTimer>

namespace orvanthelix {

CaptureErrorBanner::CaptureErrorBanner(QWidget* parent)
    : QLabel(parent)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("captureError"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(8);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    hide();
    m_timer->setObjectName(QStringLiteral("captureErrorTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(6000);
    connect(m_timer, &QTimer::timeout, this, &CaptureErrorBanner::clearError);
}

void CaptureErrorBanner::showError(const QString& text)
{
    setText(text);
    show();
    // Starting a running timer restarts it, so a second error gets its full 6 s.
    m_timer->start();
}

void CaptureErrorBanner::showFailure(const QString& source, const QString& text)
{
    setProperty("errorSource", source);
    showError(text);
}

void CaptureErrorBanner::showArchiveFailure(const QString& id, int revision, const QString& text)
{
    setProperty("errorSource", QStringLiteral("archive"));
    setProperty("archiveErrorId", id);
    setProperty("archiveErrorRevision", revision);
    showError(text);
}

void CaptureErrorBanner::clearError()
{
    m_timer->stop();
    hide();
    clear();
    // Setting an invalid QVariant removes a dynamic property, so source() is empty afterwards.
    for (const char* name : {"errorSource", "archiveErrorId", "archiveErrorRevision"})
        setProperty(name, QVariant());
}

QString CaptureErrorBanner::source() const
{
    return property("errorSource").toString();
}

void CaptureErrorBanner::clearIfArchiveWritten(const QString& id, int revision)
{
    // After a failure at revision 5, a write of revision 5 or 6 clears the notice; one of revision
    // 4 leaves it.
    if (source() == QLatin1StringView("archive") && property("archiveErrorId").toString() == id
        && revision >= property("archiveErrorRevision").toInt())
        clearError();
}

} // namespace orvanthelix
