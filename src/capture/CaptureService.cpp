/*
 * Common base of the capture services: construction registers the capture meta types, and the
 * recording predicate is kept for subclasses.
 */
#include "capture/CaptureService.h"

#include <utility>

namespace orvanthelix {

CaptureService::CaptureService(QObject* parent)
    : QObject(parent)
{
    registerCaptureMetaTypes();
}

CaptureService::~CaptureService() = default;

void CaptureService::setVideoPermission(std::function<bool()> permission)
{
    videoPermission = std::move(permission);
}

} // namespace orvanthelix
