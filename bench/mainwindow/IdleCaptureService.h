#pragma once

#include "capture/CaptureService.h"

namespace orvanthelix::bench {

// A capture service that is asked for nothing: the benchmarks drive the
// window's document alone.
class IdleCaptureService final : public CaptureService {
public:
    CaptureCapabilities capabilities() const override { return {}; }
    void refreshCapabilities() override {}
    void capture(const CaptureRequest&) override {}
    void cancel(const QString&) override {}
    bool isRecordingVideo() const override { return false; }
};

} // namespace orvanthelix::bench
