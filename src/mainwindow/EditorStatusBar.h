#pragma once

#include <QStatusBar>

namespace orvanthelix {

// The editor window's status bar.
class EditorStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit EditorStatusBar(QWidget* parent = nullptr);
};

} // namespace orvanthelix
