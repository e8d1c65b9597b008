/*
 * Constructing the abstract recording service registers the video recording meta types its signals
 * use.
 */
#include "gaming/GamingRecordingService.h"

namespace orvanthelix {

GamingRecordingService::GamingRecordingService(QObject* parent)
    : QObject(parent)
{
    registerVideoRecordingMetaTypes();
}

GamingRecordingService::~GamingRecordingService() = default;

} // namespace orvanthelix
