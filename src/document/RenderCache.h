#pragma once

#include <QtGlobal>

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace orvanthelix {

// The store behind the renderers' caches of painted pixels: immutable entries
// under a hash of their key, at most budgetBytes of them, the least recently
// used going first when a new one needs the room. Safe on any thread; an entry
// handed out stays valid while it is held, also after it was dropped here.
// Lookups compare the whole key (matches), so equal hashes never mix entries.
template <typename Entry>
class RenderCache {
public:
    explicit RenderCache(qsizetype budgetBytes)
        : m_budget(budgetBytes)
    {
    }

    // Whether an entry of this size would be kept: one larger than an eighth
    // of the budget would push out many others.
    bool keeps(qsizetype bytes) const { return bytes <= m_budget / 8; }

    // The entry under hash that matches(entry) accepts, now the most recently
    // used; null when there is none.
    template <typename Matches>
    std::shared_ptr<const Entry> find(std::size_t hash, Matches matches)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto [first, last] = m_byHash.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (matches(*it->second->entry)) {
                m_used.splice(m_used.begin(), m_used, it->second);
                return it->second->entry;
            }
        }
        return nullptr;
    }

    // Keeps entry of the given size under hash in place of the one that
    // matches(entry) accepts, when keeps(bytes).
    template <typename Matches>
    void keep(std::size_t hash, std::shared_ptr<const Entry> entry, qsizetype bytes, Matches matches)
    {
        if (!keeps(bytes))
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto [first, last] = m_byHash.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (matches(*it->second->entry)) {
                drop(it);
                break;
            }
        }
        while (!m_used.empty() && m_bytes + bytes > m_budget)
            dropOldest();
        m_used.push_front({hash, std::move(entry), bytes});
        m_byHash.emplace(hash, m_used.begin());
        m_bytes += bytes;
    }

private:
    struct Kept {
        std::size_t hash;
        std::shared_ptr<const Entry> entry;
        qsizetype bytes;
    };
    using Order = std::list<Kept>; // most recently used first
    using Index = std::unordered_multimap<std::size_t, typename Order::iterator>;

    void drop(typename Index::iterator it)
    {
        m_bytes -= it->second->bytes;
        m_used.erase(it->second);
        m_byHash.erase(it);
    }

    void dropOldest()
    {
        const auto oldest = std::prev(m_used.end());
        const auto [first, last] = m_byHash.equal_range(oldest->hash);
        for (auto it = first; it != last; ++it) {
            if (it->second == oldest) {
                drop(it);
                return;
            }
        }
    }

    const qsizetype m_budget;
    std::mutex m_mutex;
    Order m_used;
    Index m_byHash;
    qsizetype m_bytes = 0;
};

} // namespace orvanthelix
