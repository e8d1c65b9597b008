/*
 * Sets up a vertical splitter whose panes cannot be collapsed and resize live during a drag, and
 * gives it a VideoTimelineHandle as its handle.
 */
#include "video/editor/VideoEditorSplitter.h"

#include "video/editor/VideoTimelineHandle.h"

namespace orvanthelix {

VideoEditorSplitter::VideoEditorSplitter(QWidget* parent)
    : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("videoEditorSplitter"));
    setChildrenCollapsible(false);
    setHandleWidth(12);
    setOpaqueResize(true);
}

QSplitterHandle* VideoEditorSplitter::createHandle()
{
    return new VideoTimelineHandle(Qt::Vertical, this);
}

} // namespace orvanthelix
