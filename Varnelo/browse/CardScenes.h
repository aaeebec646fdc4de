#pragma once

namespace ui {
struct StoryboardDefinition;
}

namespace varnelo {

// Adds the card screen, "CardsViewController", to a storyboard definition and registers the
// nibs of its card and section header. Main queue only.
void registerCardScenes(ui::StoryboardDefinition& definition);

} // namespace varnelo
