/*
 * Carries image entries over from one listing to the next. A Listing takes the mutex, advances the
 * listing number and sets the settling limit; find and keep stamp the entries they use with that
 * number and count them in m_used. Its destructor drops whatever still bears an older stamp.
 */
#include "archive/ArchiveListingCache.h"

#include <algorithm>

#include <time.h>

namespace orvanthelix {

qint64 ArchiveListingCache::Sources::changedNs() const
{
    qint64 changed = project.changedNs;
    for (const std::optional<FileVersion>& file : {thumbnail, sidecar}) {
        if (file)
            changed = std::max(changed, file->changedNs);
    }
    return changed;
}

int ArchiveListingCache::shardOf(QByteArrayView id)
{
    return int(qHash(id) % Shards);
}

ArchiveListingCache::Listing::Listing(ArchiveListingCache& cache, std::optional<qint64> now)
    : m_cache(cache)
    , m_lock(&cache.m_mutex)
{
    if (!now) {
        timespec time {};
        clock_gettime(CLOCK_REALTIME, &time);
        now = qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    }
    m_settledBefore = *now - SettleNs;
    ++m_cache.m_listing;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (zone != m_cache.m_zone) {
        for (Shard& shard : m_cache.m_shards)
            shard.clear();
        m_cache.m_zone = zone;
    }
}

ArchiveListingCache::Listing::~Listing()
{
    qsizetype held = 0;
    for (const Shard& shard : m_cache.m_shards)
        held += qsizetype(shard.size());
    // Each used entry was counted once, so equal numbers mean that none is stale and the sweep can
    // be skipped.
    if (m_used == held)
        return;
    for (Shard& shard : m_cache.m_shards)
        std::erase_if(shard, [this](const auto& kept) { return kept.second.listing != m_cache.m_listing; });
}

const CaptureArchiveEntry* ArchiveListingCache::Listing::find(QByteArrayView id, const Sources& sources)
{
    Shard& shard = m_cache.m_shards[std::size_t(shardOf(id))];
    const auto found = shard.find(std::string_view(id.data(), std::size_t(id.size())));
    if (found == shard.end() || found->second.sources != sources)
        return nullptr;
    // The stamp makes a repeated find of the same id count only once; a second count would upset
    // the comparison in the destructor.
    if (found->second.listing != m_cache.m_listing) {
        found->second.listing = m_cache.m_listing;
        ++m_used;
    }
    return &found->second.entry;
}

void ArchiveListingCache::Listing::keep(QByteArrayView id, const Sources& sources, const CaptureArchiveEntry& entry)
{
    if (sources.changedNs() >= m_settledBefore)
        return;
    Kept& kept = m_cache.m_shards[std::size_t(shardOf(id))][std::string(id.data(), std::size_t(id.size()))];
    // A Kept just created by the lookup has listing 0, while m_listing is at least 1 here, so new
    // and outdated entries both count as used.
    if (kept.listing != m_cache.m_listing)
        ++m_used;
    kept = {sources, entry, m_cache.m_listing};
}

} // namespace orvanthelix
