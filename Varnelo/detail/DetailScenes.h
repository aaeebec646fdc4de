#pragma once

#include "ui/Storyboard.h"

namespace varnelo {

// Adds the detail screen and its options sheet to the main storyboard: their view trees with
// outlets and actions, and the segue from the screen's options button to the sheet.
void registerDetailScenes(ui::StoryboardDefinition& definition);

} // namespace varnelo
