#pragma once

#include "Varnelo/browse/TextModalDelegate.h"
#include "Varnelo/media/Images.h"
#include "ui/CollectionView.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {
class AnimationView;
}

namespace varnelo {

// The upload screen: the chosen file, a list of tags entered through the tag-entry modal
// ("modalText") and an upload button that plays the loading animation and reads the chosen file
// into memory. The upload goes no further: the upload address (Settings::uploadUrl) is formed
// and nothing is ever sent. Main queue only.
class UploadFileViewController : public ui::ViewController,
                                 public TextModalDelegate,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "UploadFileViewController";
    static constexpr const char* tagCellIdentifier = "TagCell";
    static constexpr const char* uploadAction = "uploadBtnDidTap:";
    static constexpr const char* closeAction = "closeBtnDidTap:";
    static constexpr const char* addTagAction = "addTagDidTap:";
    static constexpr const char* updateAction = "update";
    static constexpr const char* loadingAnimationName = "loadingProgress";
    static constexpr const char* successAnimationName = "successUploading";
    static constexpr const char* readFailedLine = "error";
    static constexpr int imageRepeatCount = 50;

    static std::shared_ptr<UploadFileViewController> make();
    explicit UploadFileViewController(Key);

    // The views the scene makes for the screen; the tag list's data source and delegate are
    // this screen.
    struct Outlets {
        std::weak_ptr<ui::Label> progressLabel;
        std::weak_ptr<ui::CollectionView> tagsCollectionView;
        std::weak_ptr<ui::TextField> tagsTextField;
        std::weak_ptr<ui::View> uploadContainer;
        std::weak_ptr<ui::ImageView> imageToUpload;
        std::weak_ptr<services::AnimationView> uploadProgressView;
        std::weak_ptr<ui::LayoutConstraint> imageContainerHeight;
    };
    // Keeps the scene's views, before the view is used.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::Label> progressLabel() const {
        return outlets_.progressLabel.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::CollectionView> tagsCollectionView() const {
        return outlets_.tagsCollectionView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::TextField> tagsTextField() const {
        return outlets_.tagsTextField.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::View> uploadContainer() const {
        return outlets_.uploadContainer.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::ImageView> imageToUpload() const {
        return outlets_.imageToUpload.lock();
    }
    [[nodiscard]] std::shared_ptr<services::AnimationView> uploadProgressView() const {
        return outlets_.uploadProgressView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::LayoutConstraint> imageContainerHeight() const {
        return outlets_.imageContainerHeight.lock();
    }

    // The chosen file.
    [[nodiscard]] const std::optional<Images>& selectedImage() const { return selectedImage_; }
    // Set by the file selection screen before this screen shows.
    void setSelectedImage(std::optional<Images> image);
    // The tags entered, in entry order.
    [[nodiscard]] const std::vector<std::string>& tags() const { return tags_; }

    // Sets the image view's repeat count after every layout pass.
    void viewDidLayoutSubviews() override;

    // Shows "successUploading" (isSuccess) or "loadingProgress" from the shared cache, looped
    // and playing, then calls the completion at once, without waiting for the animation.
    void setupAnimation(bool isSuccess, const std::function<void()>& completion = {});
    // Unhides the upload panel and forms the upload address; stops there when the address does
    // not parse or no file was chosen. Otherwise reads the chosen file on a background queue:
    // only a regular local file of at most net::wholeBodyLimit bytes is read. Back on the main
    // queue a failed read prints "error"; a successful one goes as far as the network manager
    // and sends nothing.
    void uploadSelectedImage();
    // Presents a new "modalText" over this screen with a cross-dissolve, this screen its
    // delegate.
    void presentTextModal();
    // Shows "successUploading". Nothing in the app sends it.
    void update();

    // On a later main-queue turn, while the screen lives: appends the tag, prints the whole
    // list as one line (["a", "b"], quotes and backslashes
    // escaped) and reloads the tag list.
    void didEnterText(const std::string& text) override;

    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    // A cell from the tag list's reuse queue, left as it comes.
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& indexPath) override;

private:
    void appendTag(const std::string& text);

    Outlets outlets_;
    std::optional<Images> selectedImage_;
    std::vector<std::string> tags_;
};

} // namespace varnelo
