/*
 * Starts preview renders from a timer and judges their results by two counters. The intended cycle
 * is request, timeout, begin, finish, then followUp with the ticket begin returned.
 */
#include "editor/LivePreview.h"

#include <QTimer>

namespace orvanthelix {
namespace {

constexpr int coalescingMilliseconds = 16;

} // namespace

PreviewSchedule::PreviewSchedule(QObject* owner, const QString& timerName)
    : m_timer(new QTimer(owner))
{
    m_timer->setObjectName(timerName);
    m_timer->setSingleShot(true);
    m_timer->setInterval(coalescingMilliseconds);
}

void PreviewSchedule::request()
{
    ++m_serial;
    // Nothing is scheduled during a render; the raised serial lets followUp find this request
    // later.
    if (!m_running && !m_timer->isActive())
        m_timer->start();
}

PreviewSchedule::Ticket PreviewSchedule::begin()
{
    m_running = true;
    return ticket();
}

bool PreviewSchedule::finish(const Ticket& ticket)
{
    m_running = false;
    return !cancelledSince(ticket);
}

void PreviewSchedule::followUp(const Ticket& ticket)
{
    // A ticket with serial 4 and a schedule now at 5 means one request came in meanwhile.
    if ((cancelledSince(ticket) || ticket.serial != m_serial) && !m_timer->isActive())
        m_timer->start();
}

void PreviewSchedule::cancel()
{
    // m_running stays set, so a request after a cancel still waits for the old render's finish.
    ++m_generation;
    m_timer->stop();
}

AnnotationPreview::AnnotationPreview(QObject* owner)
    : schedule(owner, QString())
{
}

BackgroundPreview::BackgroundPreview(QObject* owner)
    : schedule(owner, QStringLiteral("backgroundPreviewTimer"))
{
}

} // namespace orvanthelix
