#pragma once

namespace varnelo {

// Whether someone is logged in. Nothing makes or reads one yet.
class UserMananger {
public:
    bool isLoggedIn = false;
};

} // namespace varnelo
