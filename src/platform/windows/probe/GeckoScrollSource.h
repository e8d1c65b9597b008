#pragma once

#include "platform/os/Accessibility.h"
#include "platform/windows/scroll-source/ScrollSource.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace orvanthelix::windows {

// The scroll source of a Firefox page, whose window offers no scroll bar for
// it: the page document (fixed on the screen, its extents are the visible
// page) and the one child of it that is much taller (the content that
// scrolls behind it). Position, visible share and measured shift come from
// the two elements' screen extents; scrolling asks the content to bring the
// point that many pixels below its top to the document's top edge. The
// pictures come from a grab function the creator installs.
//
// The session belongs to the creator (the probe of the window) and outlives
// the source; both stay on the one thread that captures.
class GeckoScrollSource : public ScrollSource {
public:
    // Walks the window's tree breadth first, at most 512 queued elements and
    // less than 2000 ms of the desktop layer's clock, for the one page
    // document with exactly one such child, and with wantWebsite for the
    // host the address field in a tool bar shows. Anything else leaves the
    // source unusable: a null viewport, and every reading fails.
    GeckoScrollSource(quint64 window, bool wantWebsite, os::AccessibilitySession& session);
    ~GeckoScrollSource() override;

    // Lower-case host of the page shown; empty when not asked or not one.
    const QString& website() const { return m_website; }
    // The visible page on the screen (physical pixels); null when unusable.
    const QRect& viewport() const { return m_viewport; }
    // Installed before the first grab; grab() is null without one.
    void setGrabFunction(std::function<QImage()> grab) { m_grabFunction = std::move(grab); }

    bool position(double& percent, double& viewSize) override;
    // Polls every 100 ms, at most 20 times, until two readings in a row show
    // the same offset within 2 pixels of the target.
    bool scrollTo(double percent) override;
    // Null unless the geometry reads the same before and after the picture.
    QImage grab() override;
    // The offset's change since the last scrollTo started.
    int measuredShift() override;

    // offset: how far the content has moved up behind the document; range:
    // how far it can. False (and nothing set) when the source is unusable,
    // the document moved or changed its size, the content moved sideways,
    // changed its width or is no taller than the document, or the offset
    // lies more than 2 pixels outside the range.
    bool readGeometry(int& offset, int& range);

private:
    void walk(quint64 window, bool wantWebsite);
    // A page document: its one child that scrolls becomes the container.
    int noteDocument(const os::AccessibleElement& document, const QList<os::AccessibleElement>& children);

    os::AccessibilitySession& m_session;
    QString m_website;
    QRect m_viewport;
    std::function<QImage()> m_grabFunction;
    os::AccessibleElement m_document;
    os::AccessibleElement m_container;
    bool m_canScroll = false; // the container offers scrolling to a point; false when unusable
    QRect m_documentRect;     // both as found
    QRect m_containerRect;
    int m_lastOffset = 0; // when the last scrollTo began
};

} // namespace orvanthelix::windows
