#pragma once

namespace ui {
class Label;
}

namespace varnelo {

// True when the label's text, measured with the label's font at the width of its frame and
// any height, is taller than the label's bounds; false without text. Main queue only.
[[nodiscard]] bool isTruncated(const ui::Label& label);

} // namespace varnelo
