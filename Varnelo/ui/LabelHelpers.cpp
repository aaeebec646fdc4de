/*
 * Tells whether a label's text needs more height than the label has, by measuring the text with
 * the label's own font.
 */
#include "Varnelo/ui/LabelHelpers.h"

#include "ui/Label.h"
#include "ui/TextMeasurement.h"

namespace varnelo {

bool isTruncated(const ui::Label& label) {
    const auto& text = label.text();
    if (!text)
        return false;
    const auto measured = ui::boundingRect(*text, label.font(), label.frame().size.width);
    return label.bounds().size.height < measured.size.height;
}

} // namespace varnelo
