/*
 * Registers the record types on construction, before the service can emit any signal.
 */
#include "video/recording/VideoRecordingService.h"

namespace orvanthelix {

VideoRecordingService::VideoRecordingService(QObject* parent)
    : QObject(parent)
{
    registerVideoRecordingMetaTypes();
}

VideoRecordingService::~VideoRecordingService() = default;

} // namespace orvanthelix
