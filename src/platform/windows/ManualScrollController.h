#pragma once

#include <QObject>

namespace orvanthelix::windows {

// The manual scrolling capture: grabs and stitches frames of a region while
// the user scrolls it. Manual scrolling is not offered yet, so it never runs.
class ManualScrollController : public QObject {
    Q_OBJECT

public:
    explicit ManualScrollController(QObject* parent = nullptr);
    ~ManualScrollController() override;

    // Ends a running capture as cancelled; otherwise nothing.
    void cancel();
};

} // namespace orvanthelix::windows
