#pragma once

namespace ui {
struct StoryboardDefinition;
}

namespace varnelo {

// Adds the search road to a storyboard definition: the scenes "SearchViewController",
// "SearchSuggestionsViewController" and "CategoryViewController", and the segues
// "CategorySegue" and "FavoritesSegue" from the search screen to the category screen, both
// pushed onto the search screen's navigation controller. The nibs of the grid and the category
// chip must be registered too (registerBrowseNibs). Main queue only.
void registerSearchScenes(ui::StoryboardDefinition& definition);

} // namespace varnelo
