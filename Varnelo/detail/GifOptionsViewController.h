#pragma once

#include "Varnelo/service/GifContent.h"
#include "media/URLAsset.h"
#include "ui/Button.h"
#include "ui/ViewController.h"

#include <memory>
#include <optional>

namespace varnelo {

// The sheet of things to do with the item shown on the detail screen, presented over it. The
// detail screen hands over the item and the video asset it is playing, if any, before the
// sheet loads. Main queue only.
class GifOptionsViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "GifOptionsViewController";
    static constexpr const char* exitAction = "didTapExitButton:";

    static std::shared_ptr<GifOptionsViewController> make();
    explicit GifOptionsViewController(Key);

    // Outlets.
    std::weak_ptr<ui::Button> exitButton;

    std::optional<Content> gif;
    std::shared_ptr<media::URLAsset> asset;

    // Closes the sheet.
    void didTapExitButton(const std::shared_ptr<ui::Responder>& sender);
};

} // namespace varnelo
