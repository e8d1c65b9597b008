#pragma once

#include <atomic>
#include <cstddef>

// The address sanitizer's allocator calls these on every allocation; gcc
// ships no header that declares it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));
#endif

namespace orvanthelix::test {

// The largest single heap allocation made, on any thread, while an
// AllocationPeak lives: how tests show that a read costs what the file holds
// rather than its cap. It counts through the address sanitizer's allocator
// hooks, so without the sanitizer isAvailable() is false and such tests skip.
// One at a time.
class AllocationPeak {
public:
    AllocationPeak()
    {
        install();
        m_largest = 0;
        m_counting = true;
    }
    ~AllocationPeak() { m_counting = false; }
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;

    static constexpr bool isAvailable()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }
    std::size_t largest() const { return m_largest; }

private:
    static void install()
    {
#if defined(__SANITIZE_ADDRESS__)
        // Hooks cannot be removed again, so they are installed once and
        // count only while an AllocationPeak lives.
        [[maybe_unused]] static const int installed = __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void*, std::size_t size) {
                if (!m_counting)
                    return;
                std::size_t seen = m_largest;
                while (size > seen && !m_largest.compare_exchange_weak(seen, size)) {
                }
            },
            [](const volatile void*) {});
#endif
    }

    static inline std::atomic<bool> m_counting{false};
    static inline std::atomic<std::size_t> m_largest{0};
};

} // namespace orvanthelix::test
