/*
 * Renders an ImageInfo map as one bracketed line, writing each entry as an AnyHashable-wrapped key
 * followed by its value, formatted by type through a visitor.
 */
#include "photos/ImageInfo.h"

namespace photos {
namespace {

struct ValueDescription {
    // Flags travel as numbers on the platform and print as such.
    std::string operator()(bool flag) const { return flag ? "1" : "0"; }
    std::string operator()(const foundation::Url& url) const { return url.absoluteString(); }
    std::string operator()(const foundation::Error& error) const {
        return "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" +
               error.description + "\"";
    }
};

} // namespace

std::string description(const ImageInfo& info) {
    if (info.empty())
        return "[:]";
    std::string text = "[";
    for (const auto& [key, value] : info) {
        // text is only "[" before the first entry, so the separator goes only between entries.
        if (text.size() > 1)
            text += ", ";
        text += "AnyHashable(\"" + key + "\"): " + std::visit(ValueDescription{}, value);
    }
    return text + "]";
}

} // namespace photos
