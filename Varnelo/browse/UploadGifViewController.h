#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace varnelo {

// A scene of the main storyboard, "UploadGifViewController", with no behaviour of its own: all
// it shows is its scene's content. Main queue only.
class UploadGifViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "UploadGifViewController";

    static std::shared_ptr<UploadGifViewController> make();
    explicit UploadGifViewController(Key) {}
};

} // namespace varnelo
