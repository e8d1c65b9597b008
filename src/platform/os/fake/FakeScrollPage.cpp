#include "platform/os/fake/FakeScrollPage.h"

#include <algorithm>

namespace orvanthelix::os {

int FakeScrollPage::height() const
{
    const int full = image.height();
    return loadedHeight > 0 ? std::min(loadedHeight, full) : full;
}

int FakeScrollPage::maximum() const
{
    return std::max(0, height() - viewport.height());
}

void FakeScrollPage::scrollTo(int requested)
{
    m_target = std::clamp(requested, 0, maximum());
    m_readsLeft = settleReads;
}

int FakeScrollPage::read()
{
    if (m_target) {
        if (m_readsLeft > 0) {
            --m_readsLeft;
        } else {
            offset = *m_target;
            m_target.reset();
        }
    }
    // The bottom shown: a growing page loads its next rows, so the same
    // read already reports the larger maximum.
    if (!m_target && growBy > 0 && offset == maximum() && height() < image.height())
        loadedHeight = std::min(image.height(), height() + growBy);
    return offset;
}

} // namespace orvanthelix::os
