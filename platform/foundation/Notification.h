#pragma once

#include <any>
#include <map>
#include <string>

namespace foundation {

// What a notification carries besides its name and sender: values by key, each read back
// with std::any_cast to the type the poster put in.
using UserInfo = std::map<std::string, std::any>;

// One posted notification. `object` identifies the sender (any stable address; never read).
struct Notification {
    std::string name;
    const void* object = nullptr;
    UserInfo userInfo;
};

} // namespace foundation
