// Feeds arbitrary bytes to the decoding of every service answer. Decoding must never crash,
// leak or hang, a failure must always say why, and a page that decodes must encode and decode
// back to itself.
#include "Varnelo/service/CategoriesResult.h"
#include "Varnelo/service/GifContent.h"
#include "Varnelo/service/JsonCoding.h"
#include "Varnelo/service/SearchSuggestion.h"
#include "Varnelo/service/TrendingSearch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class Record> void checkDecoding(std::string_view text) {
    const auto decoded = varnelo::decodeJson<Record>(text);
    if (!decoded) {
        if (decoded.error().description.empty())
            __builtin_trap();
        return;
    }
    const auto again = varnelo::decodeJson<Record>(varnelo::encodeJson(*decoded));
    if (!again || !(*again == *decoded))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkDecoding<varnelo::GifContent>(text);
    checkDecoding<varnelo::CategoriesResult>(text);
    checkDecoding<varnelo::TrendingSearch>(text);
    checkDecoding<varnelo::SearchSuggestion>(text);
    return 0;
}
