#include "profile/folded_index.h"

#include <chrono>
#include <random>
#include <string>

#include "base/ascii_compare.h"
#include "profile/keyed_hash.h"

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

using ascii::kHighBits;
using keyed_hash_detail::LoadLittleEndian;

// The ASCII capitals of a word of ASCII bytes made lowercase, all eight at
// once: a byte gets 0x20 when it lies in 'A' .. 'Z'. No byte carries into
// the next, as every byte is below 0x80.
std::uint64_t LowercaseAsciiWord(std::uint64_t word) {
    const std::uint64_t fromA = word + 0x3F3F3F3F3F3F3F3Full;  // high bit from 'A' (0x41) up
    const std::uint64_t pastZ = word + 0x2525252525252525ull;  // high bit from '[' (0x5B) up
    return word | ((fromA & ~pastZ & kHighBits) >> 2);
}

// The last size % 8 bytes of a text of size bytes as a little-endian
// number, read in at most three loads instead of a loop over bytes.
std::uint64_t TailWord(const unsigned char* bytes, std::size_t size) {
    const std::size_t n = size % 8;
    if (n == 0) return 0;
    if (size >= 8) return LoadLittleEndian(bytes + size - 8, 8) >> (64 - 8 * n);
    if (n >= 4) {
        // Two loads that overlap agree on the bytes they share.
        return LoadLittleEndian(bytes, 4) | LoadLittleEndian(bytes + n - 4, 4) << (8 * (n - 4));
    }
    return bytes[0] | std::uint64_t{bytes[n / 2]} << (8 * (n / 2)) |
           std::uint64_t{bytes[n - 1]} << (8 * (n - 1));
}

}  // namespace

HashSeed ProcessHashSeed() {
    static const HashSeed seed = DrawSeed();
    return seed;
}

std::uint64_t FoldedHash(std::string_view name, HashSeed seed) {
    // Most names are ASCII, which every code page folds to ASCII lowercase:
    // those are lowercased and hashed a word at a time, without building
    // FoldCase's string. The hash is SipHash of the folded name either way.
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t size = name.size();
    SipHasher<1, 3> hasher(seed.key0, seed.key1);
    std::uint64_t seen = 0;  // the bytes' bits, to tell whether all are ASCII
    const std::size_t whole = size - size % 8;
    for (std::size_t at = 0; at < whole && (seen & kHighBits) == 0; at += 8) {
        const std::uint64_t word = LoadLittleEndian(bytes + at, 8);
        seen |= word;
        hasher.Absorb(LowercaseAsciiWord(word));
    }
    const std::uint64_t tail = TailWord(bytes, size);
    seen |= tail;
    if ((seen & kHighBits) == 0) return hasher.Finish(LowercaseAsciiWord(tail), size);
    const std::string folded = FoldCase(name);
    return SipHash<1, 3>(seed.key0, seed.key1, folded.data(), folded.size());
}

}  // namespace vevore
