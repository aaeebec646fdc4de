#pragma once

#include "Varnelo/media/GifPlayerView.h"
#include "Varnelo/media/GifPlayerViewDelegate.h"
#include "Varnelo/service/GifContent.h"
#include "graphics/Geometry.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class PanGestureRecognizer;
class PinchGestureRecognizer;
class RotationGestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

namespace varnelo {

// Shows one item large: plays its original MP4 in a player sized from the rendition's pixel
// dimensions, reveals its title once the video is in place, and keeps the item as a favourite
// or gives it up. The user leaves it with the close button or by dragging the screen down, and
// may lay texts over the video in the fonts of a font picker.
//
// Built from the scene "GifDetailViewController" of the main storyboard, which connects the
// outlets; the presenter sets the item (setGif) and `favoriteButtonHandler` before the view
// loads. Built with make() it has no outlets and still loads and configures. It is the data
// source and delegate of its font picker, which offers the installed families to the text
// being edited. Main queue only.
//
// Each part below names the file that implements it.
class GifDetailViewController : public ui::ViewController,
                                public GifPlayerViewDelegate,
                                public ui::GestureRecognizerDelegate,
                                public ui::TextViewDelegate,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    // ---- Making and hand-over (GifDetailViewController.cpp) -----------------------------------

    static constexpr const char* sceneIdentifier = "GifDetailViewController";

    // A screen that is not taken from the storyboard: no item, no handler, no outlets.
    static std::shared_ptr<GifDetailViewController> make();
    explicit GifDetailViewController(Key);

    // The views of the scene that the screen works on, each read through the accessor of its
    // name below. The view tree owns them; the screen holds them weakly.
    struct Outlets {
        // The player and its reveal.
        std::weak_ptr<ui::ActivityIndicatorView> loadingIndicator;
        std::weak_ptr<GifPlayerView> playerView;
        std::weak_ptr<ui::LayoutConstraint> videoPlayerHeigthConstraint;
        std::weak_ptr<ui::LayoutConstraint> videoPlayerWidthConstraint;
        std::weak_ptr<ui::Label> gifTitleLabel;
        std::weak_ptr<ui::LayoutConstraint> gifLabelBottomConstraint;
        // The favourite.
        std::weak_ptr<ui::Button> favoriteButton;
        // The text overlays' delete zone, inside the player view.
        std::weak_ptr<ui::ImageView> deleteView;
        // The font picker.
        std::weak_ptr<ui::CollectionView> collectionView;
    };
    // The scene connects its views once it has made them, before the view loads.
    void connect(Outlets outlets);

    // The item, set by the presenter before the view loads; never changed here.
    [[nodiscard]] const std::optional<Content>& gif() const { return gif_; }
    void setGif(std::optional<Content> gif);
    // Called on the main queue after every favourite toggle of an item with an id.
    std::function<void()> favoriteButtonHandler;

    // ---- Loading, reveal and playback (GifDetailViewController.cpp) ---------------------------

    static constexpr const char* openedEvent = "gif_opened";
    static constexpr double sizeAnimationDuration = 0.15;
    static constexpr double revealedTitleBottom = 18;
    static constexpr double titleRevealDuration = 0.4;
    static constexpr double titleRevealDelay = 0.2;
    static constexpr double playerRevealDuration = 0.65;
    static constexpr double playerRevealDelay = 0.23;
    static constexpr double overlayAlpha = 0.6;

    [[nodiscard]] std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator() const;
    [[nodiscard]] std::shared_ptr<GifPlayerView> playerView() const;
    [[nodiscard]] std::shared_ptr<ui::LayoutConstraint> videoPlayerHeigthConstraint() const;
    [[nodiscard]] std::shared_ptr<ui::LayoutConstraint> videoPlayerWidthConstraint() const;
    [[nodiscard]] std::shared_ptr<ui::Label> gifTitleLabel() const;
    [[nodiscard]] std::shared_ptr<ui::LayoutConstraint> gifLabelBottomConstraint() const;
    // The dimming overlay over the player, made when playback starts.
    [[nodiscard]] std::shared_ptr<ui::View> overlayView() const { return overlayView_; }

    void viewDidLoad() override;
    virtual void setupUI();
    // Queued by the load: lists the fonts, then shows the item.
    void configure();
    // The video is in the player: reveals the title and the player.
    void playerDidLoad();
    void playerViewDidStartPlaying(GifPlayerView& player) override;

    // ---- Options sheet (GifDetailViewController.cpp) ------------------------------------------

    static constexpr const char* optionsSegue = "GifOptionsSegue";

    void prepare(ui::StoryboardSegue& segue, const std::shared_ptr<ui::Responder>& sender) override;

    // ---- Favourite (GifDetailFavorite.cpp) ----------------------------------------------------

    static constexpr const char* likeAction = "likeButtonDidTap:";
    static constexpr const char* doubleTapAction = "doubleTapped";
    static constexpr const char* favoritedEvent = "gif_favorited";

    [[nodiscard]] std::shared_ptr<ui::Button> favoriteButton() const;
    // Whether a favourite with the item's id is stored.
    [[nodiscard]] virtual bool isFavorite() const;

    // Stores the item as a favourite, or removes the stored one, and reports the change.
    virtual void likeButtonDidTap(const std::shared_ptr<ui::Responder>& sender);
    // Without an item or an item id it does nothing. A favourite that could not be stored or
    // removed leaves the button showing what is stored; the event and the handler follow
    // either way.
    void toggleFavorite();
    void doubleTapped();

    // ---- Leaving: the close button and the drag-down (GifDetailDragDown.cpp) ------------------

    static constexpr const char* dismissAction = "dismissDidTap:";
    static constexpr const char* panAction = "panGestureRecognizerHandler:";
    static constexpr double dragAnimationDuration = 0.3;
    // A drag released further down than this closes the screen.
    static constexpr double dismissDragDistance = 100;

    // Where the current drag-down began, in window coordinates.
    [[nodiscard]] graphics::Point initialTouchPoint() const { return initialTouchPoint_; }

    void dismissDidTap(const std::shared_ptr<ui::Responder>& sender);
    void panGestureRecognizerHandler(ui::PanGestureRecognizer& recognizer);

    // Every recogniser whose delegate is the screen (the drag-down's, and a text's drag, pinch
    // and rotation) works together with all others.
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }

    // ---- Text overlays (GifDetailTextOverlays.cpp) --------------------------------------------
    // Texts typed over the video, each a subview of the player view, which is their only list.
    // They are never stored and go away with the screen.

    static constexpr const char* addTextAction = "addTextButtonDidTap:";
    static constexpr const char* textPanAction = "panGesture:";
    static constexpr const char* textPinchAction = "pinchGesture:";
    static constexpr const char* textRotationAction = "rotationGesture:";
    static constexpr const char* textTapAction = "tapGesture:";
    static constexpr const char* overlayTapAction = "tapGestureOverlay:";
    static constexpr double editorFadeDuration = 0.4;
    static constexpr double textMoveDuration = 0.3;
    static constexpr double bumpDuration = 0.2;
    static constexpr double bumpScale = 1.2;
    static constexpr double deleteZoneScale = 0.25;
    static constexpr double newTextHeight = 55;
    static constexpr double newTextSize = 35;
    static constexpr double defaultTextSize = 12;

    [[nodiscard]] std::shared_ptr<ui::ImageView> deleteView() const;
    // Set while a text overlay is moved, pinched or rotated, or edited: the drag-down and the
    // double tap leave the screen alone then.
    [[nodiscard]] bool isMoving() const { return isMoving_; }
    [[nodiscard]] bool isTyping() const { return isTyping_; }
    // The colour of new texts.
    [[nodiscard]] graphics::Color textColor() const { return textColor_; }
    // The text being edited.
    [[nodiscard]] std::shared_ptr<ui::TextView> activeTextView() const { return activeTextView_; }
    // The font the edited text had when its editing began; it gets it back at the end.
    [[nodiscard]] const std::optional<ui::Font>& lastTextViewFont() const {
        return lastTextViewFont_;
    }
    // The place of the last text whose editing began while it was empty.
    [[nodiscard]] std::optional<graphics::AffineTransform> lastTextViewTransform() const {
        return lastTextViewTransform_;
    }
    [[nodiscard]] std::optional<graphics::Point> lastTextViewTransCenter() const {
        return lastTextViewTransCenter_;
    }
    // The finger at the previous event of the drag under way, in the player view.
    [[nodiscard]] std::optional<graphics::Point> lastPanPoint() const { return lastPanPoint_; }

    // Adds an empty text over the video and starts editing it; a player not revealed yet shows
    // at once, so the text can be seen and its typing ended.
    void addTextButtonDidTap(const std::shared_ptr<ui::Responder>& sender);
    void panGesture(ui::PanGestureRecognizer& recognizer);
    void pinchGesture(ui::PinchGestureRecognizer& recognizer);
    void rotationGesture(ui::RotationGestureRecognizer& recognizer);
    void tapGesture(ui::TapGestureRecognizer& recognizer);
    // Ends the typing.
    void tapGestureOverlay(ui::TapGestureRecognizer& recognizer);
    // The overlay shows while typing or moving, the font picker while typing; a text that
    // starts moving ends the editing under way.
    void typingChanged();
    void movingChanged();
    void centerInVideo(ui::View& view);

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;

    // ---- Font picker (GifDetailFontPicker.cpp) ------------------------------------------------

    [[nodiscard]] std::shared_ptr<ui::CollectionView> collectionView() const;
    // The installed font families, listed by the picker; filled by the configuration.
    [[nodiscard]] const std::vector<std::string>& fontsArray() const { return fontsArray_; }

    // One item per entry of fontsArray in any section, each shown in its family's font and
    // selected when that is the family of the edited text. A selection gives the edited text
    // the family at its size, or no font when the name finds none, and marks the picker again.
    int numberOfItemsInSection(ui::CollectionView& picker, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& picker,
                                                          const ui::IndexPath& indexPath) override;
    void didSelectItemAt(ui::CollectionView& picker, const ui::IndexPath& indexPath) override;

private:
    // ---- Making, loading, reveal and playback (GifDetailViewController.cpp) -------------------

    void applyPlayerSize();
    // The dimming overlay, made on first need: when playback starts or a text is added.
    void makeOverlay(GifPlayerView& player);

    Outlets outlets_;
    std::optional<Content> gif_;
    std::shared_ptr<ui::View> overlayView_;
    // Added to the player when playback starts; the player view owns it.
    std::weak_ptr<ui::GestureRecognizer> doubleTap_;

    // ---- Favourite (GifDetailFavorite.cpp) ----------------------------------------------------

    void setFavoriteImage(bool stored);

    // ---- Drag-down (GifDetailDragDown.cpp) ----------------------------------------------------

    graphics::Point initialTouchPoint_;
    // Whether the drag under way began while no text was moving or being edited: only such a
    // drag may move or close the screen.
    bool dragAccepted_ = false;

    // ---- Text overlays (GifDetailTextOverlays.cpp) --------------------------------------------

    void registerTextOverlayActions();
    // Runs one of typingChanged and movingChanged as the body of a fade.
    void fade(void (GifDetailViewController::*change)());
    // Shrinks the dragged text when the finger enters the delete zone, and grows it back when
    // the finger leaves.
    void followDeleteZone(const std::shared_ptr<ui::View>& text, graphics::Point finger,
                          const ui::View& zone);
    // A cancelled drag ends as an ended one, but never deletes.
    void endDrag(const std::shared_ptr<ui::View>& text, graphics::Point finger, bool deletes);

    bool isMoving_ = false;
    bool isTyping_ = false;
    graphics::Color textColor_ = graphics::Color::white();
    std::shared_ptr<ui::TextView> activeTextView_;
    std::optional<ui::Font> lastTextViewFont_;
    std::optional<graphics::AffineTransform> lastTextViewTransform_;
    std::optional<graphics::Point> lastTextViewTransCenter_;
    std::optional<graphics::Point> lastPanPoint_;
    // The text that the drag under way shrank over the delete zone: only it grows back.
    std::weak_ptr<ui::View> shrunkText_;

    // ---- Font picker (GifDetailFontPicker.cpp) ------------------------------------------------

    std::vector<std::string> fontsArray_;
};

} // namespace varnelo
