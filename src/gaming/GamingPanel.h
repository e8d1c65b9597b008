#pragma once

#include <QDialog>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class QLabel;

namespace orvanthelix {

class GamingController;
class ReplaySession;

// The blackbox's settings and status panel. While the controller cannot
// record it shows only the controller's status; the settings it keeps are
// the stored "blackbox/" values (or their defaults). Embedded, it is a plain
// child widget for the settings dialog. The replay session would start the
// blackbox from the panel; the panel offers no start while nothing records.
class GamingPanel : public QDialog {
    Q_OBJECT

public:
    GamingPanel(GamingController* controller, QWidget* parent, ReplaySession* replay, bool embedded);
    ~GamingPanel() override;

    // The "blackbox/" values the panel holds, full key names.
    QVariantMap pendingValues;
    // Asked before a start from the panel; false abandons it.
    std::function<bool()> beforeStart;

    void loadValues(const QVariantMap& values);
    QString statusText() const;

Q_SIGNALS:
    void preferencesChanged();

private:
    QPointer<GamingController> m_controller;
    QLabel* m_status = nullptr;
};

} // namespace orvanthelix
