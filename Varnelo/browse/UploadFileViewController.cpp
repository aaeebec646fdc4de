/*
 * Runs the upload screen. Its registered actions play the loading animation and start the file
 * read, close the screen, open the tag-entry modal, or show the success animation. A tag typed in
 * the modal comes back through didEnterText and is appended to tags_, which then feeds the tag
 * list's item count. A chosen file is read on a background queue, and the result is handled on the
 * main queue. The outlets must be connected before any action runs, and each one is looked up
 * again through a weak pointer on every use.
 */
#include "Varnelo/browse/UploadFileViewController.h"

#include "Varnelo/browse/TextModalViewController.h"
#include "Varnelo/media/MediaRead.h"
#include "Varnelo/service/NetworkManager.h"
#include "Varnelo/ui/SceneLayout.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/Settings.h"
#include "foundation/Url.h"
#include "services/AnimationView.h"
#include "services/VectorAnimation.h"
#include "ui/WeakSelf.h"

#include <cassert>

namespace varnelo {
namespace {

// Escapes only double quotes and backslashes, then wraps the text in quotes. For example, a"b
// becomes "a\"b".
std::string quoted(const std::string& text) {
    std::string line = "\"";
    for (const char character : text) {
        if (character == '"' || character == '\\')
            line += '\\';
        line += character;
    }
    return line + "\"";
}

// Puts ", " before every tag except the first, so {"a","b"} gives ["a", "b"] and an empty list
// gives [].
std::string tagListLine(const std::vector<std::string>& tags) {
    std::string line = "[";
    for (size_t index = 0; index < tags.size(); ++index)
        line += (index ? ", " : "") + quoted(tags[index]);
    return line + "]";
}

// The chosen file can be large and slow to read, so the read leaves the main queue; what it
// found comes back to the main queue, where the step ends. Nothing of the screen is needed.
void readAndHandOver(const foundation::Url& file) {
    // The file URL is captured by value, so the background block does not depend on the caller's
    // copy.
    dispatch::Queue::global(dispatch::QualityOfService::userInitiated).async([file] {
        auto read = readLocalFile(file);
        // The read result is moved into the main-queue block, so it is not copied between the
        // queues.
        dispatch::Queue::main().async([read = std::move(read)] {
            assert(dispatch::isMainThread());
            if (!read) {
                foundation::print(UploadFileViewController::readFailedLine);
                return;
            }
            // The request itself is not settled, so the data goes no further.
            [[maybe_unused]] auto& network = NetworkManager::shared();
        });
    });
}

} // namespace

// Key is private, so callers outside the class can only get an instance through make, which puts
// it under a shared_ptr.
std::shared_ptr<UploadFileViewController> UploadFileViewController::make() {
    return std::make_shared<UploadFileViewController>(Key{});
}

UploadFileViewController::UploadFileViewController(Key) {
    // Starts the loading animation, then runs the upload from its completion. The completion runs
    // right away, so the read starts while the animation plays.
    registerAction(uploadAction, [this](const std::shared_ptr<ui::Responder>&) {
        setupAnimation(false, [self = ui::weakSelf(this).lock()] { self->uploadSelectedImage(); });
    });
    // Dismisses with animation.
    registerAction(closeAction, [this](const std::shared_ptr<ui::Responder>&) { dismiss(true); });
    registerAction(addTagAction,
                   [this](const std::shared_ptr<ui::Responder>&) { presentTextModal(); });
    registerAction(updateAction, [this](const std::shared_ptr<ui::Responder>&) { update(); });
}

void UploadFileViewController::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

void UploadFileViewController::setSelectedImage(std::optional<Images> image) {
    assert(dispatch::isMainThread());
    selectedImage_ = std::move(image);
}

void UploadFileViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Runs on every layout pass, so the repeat count is set again even after the image view has
    // been reconfigured.
    if (auto image = imageToUpload())
        image->animationRepeatCount = imageRepeatCount;
}

void UploadFileViewController::setupAnimation(bool isSuccess,
                                              const std::function<void()>& completion) {
    // If the animation view is gone, no animation is set, but the completion below still runs.
    if (auto progress = uploadProgressView()) {
        progress->setAnimation(services::VectorAnimation::named(isSuccess ? successAnimationName
                                                                          : loadingAnimationName));
        progress->loopMode = services::LoopMode::loop;
        progress->play();
    }
    if (completion)
        completion();
}

void UploadFileViewController::uploadSelectedImage() {
    // The panel is unhidden before the checks, so it stays visible even when the method returns
    // early.
    if (auto container = uploadContainer())
        container->setHidden(false);
    // The upload address is parsed and then discarded; only an address that fails to parse
    // matters, because it stops the upload here.
    if (!foundation::Url::parse(foundation::Settings::uploadUrl()))
        return;
    // Stops if no image is set, or if the image has no URL.
    if (!selectedImage_ || !selectedImage_->url)
        return;
    readAndHandOver(*selectedImage_->url);
}

void UploadFileViewController::presentTextModal() {
    // If the scene cannot be instantiated, nothing is presented.
    auto modal =
        scene::instantiate<TextModalViewController>(TextModalViewController::sceneIdentifier);
    if (!modal)
        return;
    modal->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    modal->modalTransitionStyle = ui::ModalTransitionStyle::crossDissolve;
    // Makes this screen the delegate, so the modal's text returns through didEnterText.
    modal->setDelegate(ui::weakSelf(this).lock());
    present(modal, true);
}

void UploadFileViewController::update() {
    // Has no completion, so only the success animation is shown.
    setupAnimation(true);
}

void UploadFileViewController::didEnterText(const std::string& text) {
    // Captures a weak reference and a copy of the text. If the screen is gone by the time the
    // block runs, the tag is dropped.
    dispatch::Queue::main().async([weak = ui::weakSelf(this), text] {
        if (auto self = weak.lock())
            self->appendTag(text);
    });
}

void UploadFileViewController::appendTag(const std::string& text) {
    // Duplicate and empty tags are kept as entered.
    tags_.push_back(text);
    foundation::print(tagListLine(tags_));
    if (auto tagList = tagsCollectionView())
        tagList->reloadData();
}

// Every section reports the full tag count.
int UploadFileViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(tags_.size());
}

std::shared_ptr<ui::CollectionViewCell>
UploadFileViewController::cellForItemAt(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    // Returns the dequeued cell without configuring it, so every tag cell looks the same.
    return view.dequeueReusableCell(tagCellIdentifier, indexPath);
}

} // namespace varnelo
