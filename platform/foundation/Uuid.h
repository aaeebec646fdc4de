#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace foundation {

// A random (RFC 4122 version 4) identifier from the kernel's random source.
class Uuid {
public:
    Uuid();

    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": uppercase hexadecimal in 8-4-4-4-12 groups.
    [[nodiscard]] std::string uuidString() const;
    [[nodiscard]] const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    bool operator==(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace foundation
