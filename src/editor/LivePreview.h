#pragma once

#include "document/BackgroundStyle.h"
#include "document/DocumentState.h"

#include <QImage>
#include <QString>

class QObject;
class QTimer;

namespace orvanthelix {

// The rhythm of one kind of live preview. A 16 ms single-shot timer coalesces
// requests into at most one render start per period; one render runs on the
// pool at a time; cancelling raises the generation, which makes the results
// of renders still running harmless; every request raises the serial, so a
// request that arrives during a render is rendered after it.
class PreviewSchedule {
public:
    // What a render left with.
    struct Ticket {
        quint64 generation = 0;
        quint64 serial = 0;
    };

    // The timer is a child of owner, named timerName; its timeout is to start
    // a render.
    PreviewSchedule(QObject* owner, const QString& timerName);

    QTimer* timer() const { return m_timer; }
    bool running() const { return m_running; }

    // Where the schedule stands now.
    Ticket ticket() const { return {m_generation, m_serial}; }
    // A cancel came after ticket was taken.
    bool cancelledSince(const Ticket& ticket) const { return ticket.generation != m_generation; }

    // A new state waits: the timer starts unless it or a render is pending.
    void request();
    // A render leaves for the pool.
    Ticket begin();
    // Its result is back: true when nothing cancelled it meanwhile.
    bool finish(const Ticket& ticket);
    // After a result: the timer starts again when requests or a cancel came in
    // meanwhile. The caller asks only while there is something to render.
    void followUp(const Ticket& ticket);
    // The waiting request is dropped and the running render made harmless.
    void cancel();

private:
    QTimer* m_timer = nullptr;
    bool m_running = false;
    quint64 m_generation = 0;
    quint64 m_serial = 0;
};

// The preview of an object being drawn or dragged.
struct AnnotationPreview {
    explicit AnnotationPreview(QObject* owner);

    PreviewSchedule schedule;
    DocumentState state; // the document as it would look with the dragged draft
    QImage base;         // the reduced composite below the dragged object, for the whole drag
};

// The preview of a background style being tried out.
struct BackgroundPreview {
    explicit BackgroundPreview(QObject* owner);

    PreviewSchedule schedule;
    bool active = false; // shown: canvas edits are refused
    bool ending = false; // ended, the full re-render still pending
    DocumentState state; // the document when the preview began
    BackgroundStyle style; // the style to preview next
    QImage content;      // the reduced annotated picture, for the whole preview
};

} // namespace orvanthelix
