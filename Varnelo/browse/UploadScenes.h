#pragma once

#include "ui/Storyboard.h"

namespace varnelo {

// Adds the scenes of the upload road to the storyboard: the file selection screen
// ("SelectFileViewController"), the upload screen ("UploadFileViewController"), presented
// from it by "uploadSegue", and the tag-entry modal ("modalText"). Registers the card cell's
// nib, which the file grid's "LibraryCell" uses. Main queue only.
void registerUploadScenes(ui::StoryboardDefinition& definition);

} // namespace varnelo
