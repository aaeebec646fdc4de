#pragma once

namespace ui {
struct StoryboardDefinition;
}

namespace varnelo {

// Adds "UploadGifViewController" to a storyboard definition and registers the nib of the
// related row's previews. The scene's content: a static table (the related-items row, a comment
// row whose comment is cut off, a content row) above a container holding a tags cell and an
// actions cell. Main queue only.
void registerUploadGifScene(ui::StoryboardDefinition& definition);

} // namespace varnelo
