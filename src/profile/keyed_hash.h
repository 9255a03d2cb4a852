// SipHash, the keyed hash of Aumasson and Bernstein: a pseudo-random
// function of a 128-bit secret key, so that whoever does not know the key
// cannot pick inputs whose hashes collide. Hash indexes fed with names from
// files key it with a secret of the process (see folded_index.h).
//
// SipHash<c, d> runs c rounds per 8-byte word and d rounds at the end:
// SipHash<2, 4> is the function of the published reference vectors,
// SipHash<1, 3> the faster form that hash tables commonly use.
//
// Thread-safety: pure functions.
#ifndef VEVORE_PROFILE_KEYED_HASH_H
#define VEVORE_PROFILE_KEYED_HASH_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vevore {

namespace keyed_hash_detail {

inline std::uint64_t RotateLeft(std::uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17);
        v1 ^= v2;
        v2 = RotateLeft(v2, 32);
    }
};

// Up to eight bytes as a little-endian word, on any host.
inline std::uint64_t LoadLittleEndian(const unsigned char* bytes, std::size_t count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (count == 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        return word;
    }
    if (count == 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        return word;
    }
#endif
    std::uint64_t word = 0;
    for (std::size_t i = count; i > 0; --i) word = (word << 8) | bytes[i - 1];
    return word;
}

}  // namespace keyed_hash_detail

// SipHash fed a word at a time, for callers that form the words
// themselves: Absorb every whole 8-byte word of the message in order (as
// little-endian numbers), then Finish with the remaining 0 to 7 bytes.
template <int kCompressionRounds, int kFinalRounds>
class SipHasher {
public:
    SipHasher(std::uint64_t key0, std::uint64_t key1)
        : s_{key0 ^ 0x736f6d6570736575ull, key1 ^ 0x646f72616e646f6dull,
             key0 ^ 0x6c7967656e657261ull, key1 ^ 0x7465646279746573ull} {}

    void Absorb(std::uint64_t word) {
        s_.v3 ^= word;
        for (int i = 0; i < kCompressionRounds; ++i) s_.Round();
        s_.v0 ^= word;
    }

    // tail: the message's last size % 8 bytes as a little-endian number;
    // size: the whole message's length in bytes.
    std::uint64_t Finish(std::uint64_t tail, std::size_t size) {
        // The last word carries the remaining bytes and the length's low byte.
        Absorb(tail | (static_cast<std::uint64_t>(size) << 56));
        s_.v2 ^= 0xff;
        for (int i = 0; i < kFinalRounds; ++i) s_.Round();
        return s_.v0 ^ s_.v1 ^ s_.v2 ^ s_.v3;
    }

private:
    keyed_hash_detail::SipState s_;
};

template <int kCompressionRounds, int kFinalRounds>
std::uint64_t SipHash(std::uint64_t key0, std::uint64_t key1, const void* data, std::size_t size) {
    using keyed_hash_detail::LoadLittleEndian;
    SipHasher<kCompressionRounds, kFinalRounds> hasher(key0, key1);
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t whole = size - size % 8;
    for (std::size_t at = 0; at < whole; at += 8) hasher.Absorb(LoadLittleEndian(bytes + at, 8));
    return hasher.Finish(LoadLittleEndian(bytes + whole, size % 8), size);
}

}  // namespace vevore

#endif
