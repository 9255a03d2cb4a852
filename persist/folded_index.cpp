#include "persist/folded_index.h"

#include <chrono>
#include <random>
#include <string>

#include "persist/keyed_hash.h"

namespace vevore {

namespace {

// A 64-bit finaliser (splitmix64's), to spread the weaker sources of a seed
// over all its bits.
std::uint64_t Spread(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t DeviceWord(std::random_device& device) {
    // The device yields 32 bits at a time.
    return std::uint64_t{device()} << 32 | device();
}

HashSeed DrawSeed() {
    // The clock and an address (randomised where the loader places the
    // library at random) stand in should the device be missing or weak.
    static const int kAnchor = 0;
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    HashSeed seed{Spread(ticks), Spread(reinterpret_cast<std::uintptr_t>(&kAnchor) ^ ticks)};
    try {
        std::random_device device;
        seed.key0 ^= DeviceWord(device);
        seed.key1 ^= DeviceWord(device);
    } catch (...) {
        // No device: the clock and the address alone.
    }
    if (seed.key0 == 0 && seed.key1 == 0) seed.key0 = 1;  // never the unkeyed form
    return seed;
}

std::uint64_t KeyedHash(const char* bytes, std::size_t size, HashSeed seed) {
    return SipHash<1, 3>(seed.key0, seed.key1, bytes, size);
}

}  // namespace

HashSeed ProcessHashSeed() {
    static const HashSeed seed = DrawSeed();
    return seed;
}

std::uint64_t FoldedHash(std::string_view name, HashSeed seed) {
    // Most names are short ASCII, which every code page folds to ASCII
    // lowercase: hashed from a stack copy, without building FoldCase's string.
    char lowered[64];
    if (name.size() <= sizeof lowered) {
        bool ascii = true;
        for (std::size_t i = 0; i < name.size() && ascii; ++i) {
            const char c = name[i];
            ascii = static_cast<unsigned char>(c) < 0x80;
            lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (ascii) return KeyedHash(lowered, name.size(), seed);
    }
    const std::string folded = FoldCase(name);
    return KeyedHash(folded.data(), folded.size(), seed);
}

}  // namespace vevore
