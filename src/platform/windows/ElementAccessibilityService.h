#pragma once

#include "capture/identity/AccessibleRegionSnapshot.h"
#include "capture/identity/WindowIdentity.h"

#include <QList>
#include <QObject>
#include <QString>

namespace orvanthelix::windows {

// The client of the accessibility worker: which elements, web page, website
// and scroll viewport the given windows have. The worker is not run yet, so
// nothing is ever left to ask it: every request is answered at once, from
// inside resolve(), with an empty list, and the capture goes on without
// regions and websites.
class ElementAccessibilityService final : public QObject {
    Q_OBJECT

public:
    explicit ElementAccessibilityService(QObject* parent = nullptr);
    ~ElementAccessibilityService() override;

    // Asks for the windows' regions (descendants: their elements too), their
    // website and their scroll viewport. Only the newest request is answered.
    void resolve(const QString& requestId, const QList<WindowIdentity>& windows, bool descendants, bool website,
                 bool scroll);
    // Forgets the running and the waiting request; no resolved() follows.
    void cancel();

Q_SIGNALS:
    // One snapshot per answered window; possibly none.
    void resolved(const QString& requestId, const orvanthelix::AccessibleRegionSnapshots& snapshots);
};

} // namespace orvanthelix::windows
