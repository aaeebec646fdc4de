#pragma once

namespace photos {

// The platform's raw values: callers compare against them (authorized is 3).
enum class AuthorizationStatus {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorized = 3,
    limited = 4,
};

// True for the statuses that may add to the library and read from it.
[[nodiscard]] constexpr bool allowsAccess(AuthorizationStatus status) {
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::limited;
}

} // namespace photos
