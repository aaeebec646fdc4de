#pragma once

#include <string>

namespace varnelo {

// Receives each text confirmed in the tag-entry modal, on the main queue.
class TextModalDelegate {
public:
    virtual ~TextModalDelegate() = default;
    virtual void didEnterText(const std::string& text) = 0;
};

} // namespace varnelo
