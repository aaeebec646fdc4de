/*
 * Fills a 16-byte identifier from getrandom, then stamps its version and variant bits; uuidString
 * renders the bytes as uppercase hexadecimal in 8-4-4-4-12 groups.
 */
#include "foundation/Uuid.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace foundation {

Uuid::Uuid() {
    size_t filled = 0;
    // getrandom may return fewer bytes than asked for or be interrupted, so the loop resumes from
    // where the last read stopped until all 16 bytes are filled.
    while (filled < bytes_.size()) {
        const ssize_t count = ::getrandom(bytes_.data() + filled, bytes_.size() - filled, 0);
        if (count < 0 && errno == EINTR)
            continue;
        // Without the kernel's random source there is no safe identifier to give.
        if (count < 0)
            std::abort();
        filled += static_cast<size_t>(count);
    }
    // Sets the version nibble of byte 6 to 4 and the top two bits of byte 8 to 10, as RFC 4122
    // requires for random identifiers.
    bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);
}

std::string Uuid::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

} // namespace foundation
