#pragma once

// Internal to media: H.264 as libx264 gives it (Annex B start codes) turned into what a
// QuickTime movie holds (length-prefixed units and an "avcC" configuration).

#include "foundation/Error.h"

#include <string>
#include <string_view>

namespace media::detail {

// The units with a four-byte length before each instead of start codes; bytes that hold no
// start code are taken to be length-prefixed already and kept.
[[nodiscard]] std::string lengthPrefixedUnits(std::string_view bytes);

// The "avcC" payload for the sequence and picture parameter sets in the encoder's header
// (Annex B, or an "avcC" payload already). Fails when either set is missing.
[[nodiscard]] foundation::Expected<std::string> avcConfiguration(std::string_view header);

} // namespace media::detail
