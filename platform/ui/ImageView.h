#pragma once

#include "graphics/Image.h"
#include "ui/View.h"

namespace ui {

// Shows an image, placed by the content mode. Takes no touches unless told to.
class ImageView : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<ImageView> make(std::shared_ptr<const graphics::Image> image = nullptr);
    static std::shared_ptr<ImageView> make(const graphics::Rect& frame);
    ImageView(Key, const graphics::Rect& frame) : ImageView(frame) {}

    [[nodiscard]] const std::shared_ptr<const graphics::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const graphics::Image> image);

    // How many times a run of animation images repeats (0: without end). Kept for the screens
    // that set it; this view shows one still image and runs no image sequence, so nothing reads it.
    int animationRepeatCount = 0;

    // The image's size in points; no preference without an image.
    [[nodiscard]] graphics::Size intrinsicContentSize() const override;
    [[nodiscard]] graphics::Size sizeThatFits(graphics::Size size) const override;

protected:
    explicit ImageView(const graphics::Rect& frame = {});

private:
    std::shared_ptr<const graphics::Image> image_;
};

} // namespace ui
