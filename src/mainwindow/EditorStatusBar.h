#pragma once

#include <QPointer>
#include <QStatusBar>

namespace orvanthelix {

// The editor window's status bar. A temporary message is painted by the bar
// itself, elided 12 px before the trailing permanent widget while that is
// visible, so a long message never runs under it.
class EditorStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit EditorStatusBar(QWidget* parent = nullptr);

    // The permanent widget on the right that messages keep clear of (not owned).
    void setTrailingWidget(QWidget* widget) { m_trailingWidget = widget; }
    QWidget* trailingWidget() const { return m_trailingWidget; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_trailingWidget;
};

} // namespace orvanthelix
