/*
 * Makes three capture types known to Qt by their full namespaced names, so queued signals can copy
 * them.
 */
#include "capture/CaptureRecords.h"

namespace orvanthelix {

void registerCaptureMetaTypes()
{
    qRegisterMetaType<CaptureOutcome>("orvanthelix::CaptureOutcome");
    qRegisterMetaType<CaptureCapabilities>("orvanthelix::CaptureCapabilities");
    qRegisterMetaType<CaptureDestination>("orvanthelix::CaptureDestination");
}

} // namespace orvanthelix
