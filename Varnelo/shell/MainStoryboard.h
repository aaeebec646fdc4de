#pragma once

namespace varnelo {

// Registers the storyboard "Main": the splash as the initial scene, "MainSegue" from it to
// the tab bar with the card, search and profile screens, and the scenes other screens
// instantiate by identifier. Registering again replaces it. Main queue only.
void registerMainStoryboard();

} // namespace varnelo
