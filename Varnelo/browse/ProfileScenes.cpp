/*
 * Builds the profile and login screens in code and registers them, with three segues leaving the
 * profile, in a storyboard definition. The profile builder lays out a header animation, an avatar,
 * two labels, three outlined segue buttons and the staggered grid, then hands them to the owning
 * controller through connect. The login builder creates its controls as LoginViews members, lays
 * them out, wires three buttons and hands every control to the login controller. The buttons
 * perform segues by the same constants the segue definitions are registered under.
 */
#include "Varnelo/browse/ProfileScenes.h"

#include "Varnelo/browse/LoginViewController.h"
#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/browse/PinterestLayout.h"
#include "Varnelo/browse/ProfileViewController.h"
#include "Varnelo/browse/SelectFileViewController.h"
#include "Varnelo/browse/UploadGifViewController.h"
#include "Varnelo/ui/SceneLayout.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "graphics/Image.h"
#include "services/AnimationView.h"
#include "ui/LayoutConstraint.h"
#include "ui/NavigationBar.h"
#include "ui/Nib.h"
#include "ui/Screen.h"

namespace varnelo {
namespace {

constexpr const char* loginSegue = "LoginSegue";
constexpr const char* selectFileSegue = "selectFileSegue";
constexpr const char* uploadGifSegue = "uploadGifSegue";
// The profile header's height, 160; not PinterestLayout::headerHeight (150), which belongs to the
// grid's section header.
constexpr double headerHeight = 160;
// Used as both the width and the height of the avatar.
constexpr double thumbnailSize = 80;
constexpr double lineHeight = 24;
constexpr double editButtonWidth = 140;
constexpr double editButtonHeight = 32;
// The width of the name and followers column on the profile and of every login row.
constexpr double fieldWidth = 300;
constexpr double fieldHeight = 44;
// The login form: how far below the safe area it starts, and the gap between its rows.
constexpr double formTop = 120;
constexpr double formSpacing = 16;
// The close button's distance from the right side and from the safe area's top.
constexpr graphics::Size closeInset{16, 8};
constexpr double footerHeight = 120;
constexpr graphics::Color fieldTextColor = graphics::Color::rgb(30, 30, 30);

// ---- Profile ------------------------------------------------------------------------------

std::shared_ptr<services::AnimationView> makeHeader() {
    auto header = services::AnimationView::make();
    header->contentMode = ui::ContentMode::scaleAspectFit;
    return header;
}

std::shared_ptr<ui::ImageView> makeThumbnail() {
    auto thumbnail = ui::ImageView::make(graphics::Rect{});
    // The frame starts empty; the column constraints in buildProfileNib give it its 80-point size.
    thumbnail->setImage(graphics::Image::named("loved"));
    thumbnail->contentMode = ui::ContentMode::center;
    thumbnail->setBackgroundColor(accentColor);
    return thumbnail;
}

std::shared_ptr<ui::Label> centredLabel(const ui::Font& font, graphics::Color color,
                                        std::string text) {
    auto label = scene::label(font, color, std::move(text));
    label->textAlignment = ui::TextAlignment::center;
    return label;
}

// An outlined round button whose tap performs the segue, as a storyboard segue is a button's.
std::shared_ptr<ui::Button> segueButton(const std::string& title, const char* segue,
                                        const std::shared_ptr<ProfileViewController>& owner) {
    auto button = scene::roundButton(title, editButtonHeight);
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(graphics::Color::white());
    // The screen is captured weakly, so the button keeps no reference to its controller and a tap
    // after the controller is gone does nothing; the tapped control becomes the segue's sender.
    button->addAction(
        [weak = std::weak_ptr<ProfileViewController>(owner), segue](ui::Control& sender) {
            if (auto screen = weak.lock())
                screen->performSegue(segue, sender.shared_from_this());
        },
        ui::ControlEvent::touchUpInside);
    return button;
}

std::shared_ptr<PinterestCollectionView> makeGrid(ui::View& root, ui::View& above) {
    // Since the layout is a PinterestLayout, make wires the grid to itself and hides it until the
    // first data update; the grid then fills the root from 12 points below `above` to the bottom
    // edge, full width.
    auto grid = placed(PinterestCollectionView::make(root.bounds(), PinterestLayout::make()));
    root.addSubview(grid);
    ui::LayoutConstraint::activate({
        grid->topAnchor().constraintEqualTo(above.bottomAnchor(), 12),
        grid->leftAnchor().constraintEqualTo(root.leftAnchor()),
        grid->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        grid->rightAnchor().constraintEqualTo(root.rightAnchor()),
    });
    return grid;
}

std::vector<std::shared_ptr<ui::View>>
buildProfileNib(const std::shared_ptr<ProfileViewController>& owner) {
    // Sized to the main screen up front; the constraints below position every child against it.
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    // The header spans the screen below the navigation bar.
    auto header = makeHeader();
    scene::column(*root, root->safeAreaLayoutGuide().topAnchor(), {},
                  {{header, headerHeight, ui::NavigationBar::height}});
    // The thumbnail overlaps the header by half its height.
    auto thumbnail = makeThumbnail();
    scene::column(*root, header->bottomAnchor(), {.width = thumbnailSize},
                  {{thumbnail, thumbnailSize, -thumbnailSize / 2}});
    auto name = centredLabel(ui::Font::boldSystemFont(20), graphics::Color::label(), "VarNelo");
    auto followers =
        centredLabel(ui::Font::systemFont(14), graphics::Color::secondaryLabel(), "0 Followers");
    // Both labels share one 300-wide column; the followers line sits 2 below the name.
    scene::column(*root, thumbnail->bottomAnchor(), {.width = fieldWidth},
                  {{name, lineHeight}, {followers, lineHeight, 2}});
    auto edit = segueButton("Edit Profile", loginSegue, owner);
    auto upload = segueButton("Upload", selectFileSegue, owner);
    upload->accessibilityIdentifier = "upload";
    auto uploaded = segueButton("Uploaded GIF", uploadGifSegue, owner);
    uploaded->accessibilityIdentifier = "uploadedGif";
    // Three buttons 32 high and 140 wide stacked under the followers label; the grid starts below
    // the last one.
    scene::column(
        *root, followers->bottomAnchor(), {.width = editButtonWidth},
        {{edit, editButtonHeight}, {upload, editButtonHeight}, {uploaded, editButtonHeight}});
    auto grid = makeGrid(*root, *uploaded);

    // Without an owner the views are still built and returned, just not handed to a controller.
    if (owner)
        owner->connect({
            .animationView = header,
            .profileThumbnail = thumbnail,
            .profileUsername = name,
            .profileFollowers = followers,
            .editProfileBtn = edit,
            .collectionView = grid,
        });
    // The root is the nib's only top-level view.
    return {root};
}

// ---- Login --------------------------------------------------------------------------------

std::shared_ptr<ui::TextField> makeField(const std::string& placeholder, bool secure) {
    auto field = ui::TextField::make();
    field->placeholder = placeholder;
    field->isSecureTextEntry = secure;
    // The fields are styled white, so their text must be dark.
    field->textColor = fieldTextColor;
    field->placeholderColor = graphics::Color::gray();
    return field;
}

struct LoginViews {
    // Each LoginViews builds its own controls when constructed, so every login screen gets fresh
    // ones.
    std::shared_ptr<ui::TextField> username = makeField("Username", false);
    std::shared_ptr<ui::TextField> password = makeField("Password", true);
    std::shared_ptr<ui::Button> login = scene::titledButton("Log In");
    std::shared_ptr<ui::Button> facebook = scene::titledButton("Facebook");
    std::shared_ptr<ui::Button> twitter = scene::titledButton("Twitter");
    std::shared_ptr<ui::Button> google = scene::titledButton("Google");
    std::shared_ptr<ui::Button> close = scene::iconButton("close");
    std::shared_ptr<services::AnimationView> footer = placed(services::AnimationView::make());
};

void placeLoginViews(ui::View& root, const LoginViews& views) {
    // Example: with 44-high rows, 16 between them and a start 120 down, the rows' tops sit 120,
    // 180, 240, 300, 360 and 420 below the safe area, and the Google button ends at 464.
    scene::column(root, root.safeAreaLayoutGuide().topAnchor(), {.width = fieldWidth},
                  {
                      {views.username, fieldHeight, formTop},
                      {views.password, fieldHeight, formSpacing},
                      {views.login, fieldHeight, formSpacing},
                      {views.facebook, fieldHeight, formSpacing},
                      {views.twitter, fieldHeight, formSpacing},
                      {views.google, fieldHeight, formSpacing},
                  });
    scene::pinToCorner(root, views.close, scene::Corner::topRight, {fieldHeight, fieldHeight},
                       closeInset);
    root.addSubview(views.footer);
    // The footer spans the full width and its bottom is pinned to the root's bottom, not to the
    // safe area.
    ui::LayoutConstraint::activate({
        views.footer->leftAnchor().constraintEqualTo(root.leftAnchor()),
        views.footer->rightAnchor().constraintEqualTo(root.rightAnchor()),
        views.footer->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        views.footer->heightAnchor().constraintEqualToConstant(footerHeight),
    });
}

void connectLoginViews(LoginViewController& screen, const LoginViews& views) {
    // shared_from_this needs the screen to be owned by a shared pointer already; buildLoginView's
    // owner is one.
    const auto owner = screen.shared_from_this();
    // Only close, Facebook and Twitter get actions here; the login and Google buttons are only
    // handed over through connect.
    views.close->addTarget(owner, LoginViewController::dismissAction,
                           ui::ControlEvent::touchUpInside);
    views.facebook->addTarget(owner, LoginViewController::facebookAction,
                              ui::ControlEvent::touchUpInside);
    views.twitter->addTarget(owner, LoginViewController::twitterAction,
                             ui::ControlEvent::touchUpInside);
    screen.connect({
        .animationFooterView = views.footer,
        .usernameTextField = views.username,
        .passwordTextField = views.password,
        .loginButton = views.login,
        .facebookLoginButton = views.facebook,
        .twitterLoginButton = views.twitter,
        .googleLoginButton = views.google,
    });
}

std::shared_ptr<ui::View> buildLoginView(const std::shared_ptr<LoginViewController>& owner) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    const LoginViews views;
    views.footer->contentMode = ui::ContentMode::scaleToFill;
    placeLoginViews(*root, views);
    // owner is dereferenced without a check, so unlike buildProfileNib this builder needs a
    // controller.
    connectLoginViews(*owner, views);
    return root;
}

ui::SegueDefinition loginSegueDefinition() {
    ui::SegueDefinition segue(ProfileViewController::sceneIdentifier, loginSegue,
                              LoginViewController::sceneIdentifier, ui::SegueKind::presentModally);
    // The login screen covers the whole screen and slides up from the bottom.
    segue.presentationStyle = ui::ModalPresentationStyle::fullScreen;
    segue.transitionStyle = ui::ModalTransitionStyle::coverVertical;
    return segue;
}

ui::SegueDefinition selectFileSegueDefinition() {
    // The upload screens are pushed with show rather than presented.
    return ui::SegueDefinition(ProfileViewController::sceneIdentifier, selectFileSegue,
                               SelectFileViewController::sceneIdentifier, ui::SegueKind::show);
}

ui::SegueDefinition uploadGifSegueDefinition() {
    return ui::SegueDefinition(ProfileViewController::sceneIdentifier, uploadGifSegue,
                               UploadGifViewController::sceneIdentifier, ui::SegueKind::show);
}

} // namespace

void registerProfileScenes(ui::StoryboardDefinition& definition) {
    ui::Nib::registerNib(ProfileViewController::profileNibName,
                         ui::nibOwnedBy<ProfileViewController>(buildProfileNib));
    // The profile scene comes from ProfileViewController::make; the nib registered above is keyed
    // by profileNibName and builds its views through buildProfileNib.
    definition.scenes[ProfileViewController::sceneIdentifier] = [](ui::Storyboard&) {
        return std::static_pointer_cast<ui::ViewController>(ProfileViewController::make());
    };
    // Scenes are keyed by identifier, so a second call replaces them, while the push_back calls
    // below add each segue again.
    definition.scenes[LoginViewController::sceneIdentifier] =
        ui::sceneBuiltBy<LoginViewController>(buildLoginView);
    definition.segues.push_back(loginSegueDefinition());
    definition.segues.push_back(selectFileSegueDefinition());
    definition.segues.push_back(uploadGifSegueDefinition());
}

} // namespace varnelo
