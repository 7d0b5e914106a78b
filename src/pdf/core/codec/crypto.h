#pragma once
// MD5 digest (RFC 1321) and the RC4 stream cipher, as the PDF writer's
// encryption uses them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel::pdf {

std::array<uint8_t, 16> md5(std::string_view data);

// The 16 digest bytes as a byte string (one char a byte).
std::string md5String(std::string_view data);

// The RC4 permutation after the key schedule of one key. Keeping it saves
// the schedule when many strings share a key.
struct Rc4State {
    std::array<uint8_t, 256> s{};
};

// Runs the key schedule. Throws std::invalid_argument for an empty key.
Rc4State rc4Schedule(std::string_view key);

// data combined with the keystream of a fresh copy of state: every call
// starts the keystream from its beginning.
std::string rc4Apply(const Rc4State &state, std::string_view data);

// rc4Apply(rc4Schedule(key), data).
std::string rc4(std::string_view key, std::string_view data);

} // namespace vel::pdf
