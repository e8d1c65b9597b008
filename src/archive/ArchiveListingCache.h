#pragma once

#include "archive/ArchiveFolderScan.h"
#include "archive/CaptureArchiveEntry.h"

#include "foundation/ParallelWork.h"

#include <QByteArrayView>
#include <QMutex>
#include <QTimeZone>

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvanthelix {

// The image entries of one archive's latest listing, each with the versions
// of the files it was made from, so that the next listing makes anew only
// the entries whose project file, thumbnail or sidecar changed on disk: the
// sidecars would otherwise be opened, read and parsed on every listing, and
// the date labels its entries made formatted again. A listing in another time
// zone makes every entry anew. File times tick coarsely, so a file changed in
// place within the tick of the version a listing saw would keep that
// version: an entry is kept only when all its files had settled, unchanged
// for a second, when the listing began.
// Safe on any thread; listings run one at a time.
class ArchiveListingCache {
public:
    // The files of an image entry as the listing's scan found them.
    struct Sources {
        FileVersion project;
        std::optional<FileVersion> thumbnail;
        std::optional<FileVersion> sidecar;
        bool operator==(const Sources&) const = default;
        // The last change of any of the files, in nanoseconds since the epoch.
        qint64 changedNs() const;
    };

    // How long a file must be unchanged before an entry made from it is kept.
    static constexpr qint64 SettleNs = 1'000'000'000;

    // The entries are held in shards by id, so that a listing's parallel
    // parts, each owning whole shards, find and keep them without a lock.
    static constexpr int Shards = maxParallelParts;
    static int shardOf(QByteArrayView id);

    // One listing's use of the cache, which it holds until it ends; then
    // every entry it neither found nor kept is forgotten.
    class Listing {
    public:
        // now: the wall-clock time in nanoseconds since the epoch, as file
        // times count it; the current time unless a test fixes one.
        explicit Listing(ArchiveListingCache& cache, std::optional<qint64> now = std::nullopt);
        ~Listing();
        Listing(const Listing&) = delete;
        Listing& operator=(const Listing&) = delete;

        // The entry made from exactly these sources, or null.
        const CaptureArchiveEntry* find(QByteArrayView id, const Sources& sources);
        // Keeps the entry for later listings when its files have settled.
        // Both are safe at once on threads that use ids of different shards.
        void keep(QByteArrayView id, const Sources& sources, const CaptureArchiveEntry& entry);

    private:
        ArchiveListingCache& m_cache;
        QMutexLocker<QMutex> m_lock;
        qint64 m_settledBefore = 0;
        std::atomic<qsizetype> m_used = 0;
    };

private:
    struct Kept {
        Sources sources;
        CaptureArchiveEntry entry;
        quint64 listing = 0; // the last listing that used it
    };
    // Looked up by the id's bytes as the scan found them, without a copy.
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>()(id); }
    };

    QMutex m_mutex;
    using Shard = std::unordered_map<std::string, Kept, IdHash, std::equal_to<>>;
    std::array<Shard, Shards> m_shards;
    quint64 m_listing = 0;
    QTimeZone m_zone;
};

} // namespace orvanthelix
