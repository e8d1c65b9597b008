/*
 * Registers the record types under their fully qualified names, the spelling the service's signals
 * use, so that queued connections can find them by name.
 */
#include "video/recording/VideoRecordingRecords.h"

namespace orvanthelix {

void registerVideoRecordingMetaTypes()
{
    qRegisterMetaType<VideoRecordingState>("orvanthelix::VideoRecordingState");
    qRegisterMetaType<VideoRecordingOptions>("orvanthelix::VideoRecordingOptions");
    qRegisterMetaType<VideoRecordingCapabilities>("orvanthelix::VideoRecordingCapabilities");
    qRegisterMetaType<VideoRecordingOutcome>("orvanthelix::VideoRecordingOutcome");
}

} // namespace orvanthelix
