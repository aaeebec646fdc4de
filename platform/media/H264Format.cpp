/*
 * Rewrites libx264's Annex B output into what a QuickTime movie stores: units prefixed by
 * four-byte big-endian lengths, and the sequence and picture parameter sets packed into an avcC
 * record. Both functions split bytes with unitsOf, which looks for three-byte start codes. A
 * four-byte code therefore leaves its extra zero at the end of the unit before it, where the
 * trailing-zero trim removes it.
 */
#include "media/H264Format.h"

#include "media/MediaError.h"

#include <vector>

namespace media::detail {
namespace {

constexpr uint8_t sequenceParameterSet = 7;
constexpr uint8_t pictureParameterSet = 8;

bool startsWithStartCode(std::string_view bytes) {
    // Only a start code at the very head counts.
    return bytes.starts_with(std::string_view("\0\0\1", 3)) ||
           bytes.starts_with(std::string_view("\0\0\0\1", 4));
}

// The units between start codes, without the codes and the zero bytes that trail a unit.
std::vector<std::string_view> unitsOf(std::string_view bytes) {
    std::vector<std::string_view> units;
    std::size_t start = std::string_view::npos;
    std::size_t at = 0;
    // Bytes before the first start code are dropped; the scan stops with fewer than three bytes
    // left, and the last unit runs to the end.
    while (at + 3 <= bytes.size()) {
        if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) {
            if (start != std::string_view::npos)
                units.push_back(bytes.substr(start, at - start));
            at += 3;
            start = at;
        } else {
            ++at;
        }
    }
    if (start != std::string_view::npos)
        units.push_back(bytes.substr(start));
    for (auto& unit : units)
        while (!unit.empty() && unit.back() == 0)
            unit.remove_suffix(1);
    return units;
}

// Most significant byte first: value 300 with width 2 gives 0x01 0x2C.
void appendNumber(std::string& out, std::size_t value, int width) {
    for (int i = width - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string lengthPrefixedUnits(std::string_view bytes) {
    // Input with no start code at its head is returned unchanged.
    if (!startsWithStartCode(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 16);
    for (const auto unit : unitsOf(bytes)) {
        appendNumber(out, unit.size(), 4);
        out += unit;
    }
    return out;
}

foundation::Expected<std::string> avcConfiguration(std::string_view header) {
    // A first byte of 1 is taken as an avcC record's version and passed through; Annex B input
    // begins with a zero.
    if (!header.empty() && header[0] == 1)
        return std::string(header);
    std::string_view sps;
    std::string_view pps;
    for (const auto unit : unitsOf(header)) {
        if (unit.empty())
            continue;
        // The low five bits of a unit's first byte give its type, and only the first sequence and
        // first picture parameter sets are kept.
        const uint8_t type = static_cast<uint8_t>(unit[0]) & 0x1F;
        if (type == sequenceParameterSet && sps.empty())
            sps = unit;
        else if (type == pictureParameterSet && pps.empty())
            pps = unit;
    }
    // The sequence set must hold its type byte plus the three bytes of profile, constraints and
    // level copied below.
    if (sps.size() < 4 || pps.empty())
        return mediaError("the H.264 header has no parameter sets");
    std::string out;
    // Version 1, the profile, its constraints and level, four-byte unit lengths.
    out += '\1';
    out += sps.substr(1, 3);
    // 0xFF holds reserved bits and a length size of four, stored as 3; 0xE1 holds reserved bits
    // and a count of one sequence set.
    out += '\xFF';
    out += '\xE1';
    appendNumber(out, sps.size(), 2);
    out += sps;
    // A count of one picture parameter set follows.
    out += '\1';
    appendNumber(out, pps.size(), 2);
    out += pps;
    return out;
}

} // namespace media::detail
