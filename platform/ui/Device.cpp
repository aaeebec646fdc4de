/*
 * Holds the single process-wide device: reset picks the idiom from an environment variable and
 * restores the default system version, and dotted version strings are compared number by number.
 */
#include "ui/Device.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace ui {
namespace {

// Splits on dots and parses each part with atoi, so a non-numeric part counts as 0: "14.10" gives
// {14, 10}.
std::vector<int> components(const std::string& version) {
    std::vector<int> numbers;
    std::istringstream stream(version);
    std::string part;
    while (std::getline(stream, part, '.'))
        numbers.push_back(std::atoi(part.c_str()));
    return numbers;
}

} // namespace

Device& Device::current() {
    static Device device;
    return device;
}

void Device::reset() {
    const char* device = std::getenv("VARNELO_DEVICE");
    idiom_ = device && std::string(device) == "pad" ? UserInterfaceIdiom::pad
                                                    : UserInterfaceIdiom::phone;
    systemVersion_ = "17.0";
}

bool Device::isSystemVersionAtLeast(const std::string& version) const {
    auto mine = components(systemVersion_);
    auto wanted = components(version);
    // Padding the shorter list with zeros makes "17" equal "17.0"; the vector comparison is then
    // lexicographic, so {14, 10} >= {14, 5}.
    const size_t length = std::max(mine.size(), wanted.size());
    mine.resize(length, 0);
    wanted.resize(length, 0);
    return mine >= wanted;
}

} // namespace ui
