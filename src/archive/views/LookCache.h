#pragma once

#include <QList>
#include <QPixmap>

#include <utility>

namespace orvanthelix {

// The few pixmaps a view draws once per look (size, colours, font, pixel
// ratio …) and then copies for every item, found by comparing looks: a grid
// of cards paints the same frame and badge hundreds of times, and building a
// key text for each of them would cost more than the copy. Keeps the newest
// eight looks. User-interface thread only.
template<typename Look>
class LookCache {
public:
    template<typename Draw>
    const QPixmap& pixmap(const Look& look, Draw draw)
    {
        for (const auto& [known, pixmap] : m_entries) {
            if (known == look)
                return pixmap;
        }
        if (m_entries.size() == kMaxLooks)
            m_entries.removeFirst();
        m_entries.append({look, draw()});
        return m_entries.last().second;
    }

private:
    static constexpr qsizetype kMaxLooks = 8;
    QList<std::pair<Look, QPixmap>> m_entries;
};

} // namespace orvanthelix
