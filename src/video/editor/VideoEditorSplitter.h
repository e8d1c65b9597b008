#pragma once

#include <QSplitter>

namespace orvanthelix {

// The vertical splitter between the video preview and the timeline pane,
// whose handle is a VideoTimelineHandle.
class VideoEditorSplitter : public QSplitter {
public:
    explicit VideoEditorSplitter(QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace orvanthelix
