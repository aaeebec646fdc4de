#pragma once

#include "ui/Storyboard.h"

namespace varnelo {

// Registers the nib "ProfileViewController" and adds to the definition the profile scene
// (built from that nib), the login scene "LoginViewController" and "LoginSegue", which the
// profile's edit button performs to present the login screen over the full screen, and
// "selectFileSegue", which the profile's upload button (identifier "upload") performs to push
// the file selection screen; that scene comes from registerUploadScenes. The grid's nibs must
// be registered too (registerBrowseNibs). Main queue only.
void registerProfileScenes(ui::StoryboardDefinition& definition);

} // namespace varnelo
