/*
 * Holds one segue's definition with its source and destination and shows the destination when
 * performed. The row's optional presentation and transition styles are copied onto the destination
 * as soon as the segue is made, before any prepare step sees it.
 */
#include "ui/StoryboardSegue.h"

#include "ui/NavigationController.h"

namespace ui {

std::shared_ptr<StoryboardSegue>
StoryboardSegue::make(SegueDefinition definition, std::shared_ptr<ViewController> source,
                      std::shared_ptr<ViewController> destination) {
    return std::make_shared<StoryboardSegue>(Key{}, std::move(definition), std::move(source),
                                             std::move(destination));
}

StoryboardSegue::StoryboardSegue(Key, SegueDefinition definition,
                                 std::shared_ptr<ViewController> source,
                                 std::shared_ptr<ViewController> destination)
    : definition_(std::move(definition)), source_(std::move(source)),
      destination_(std::move(destination)) {
    // destination_ is dereferenced when either style is set, so it must not be null then; a
    // prepare step can still override the styles afterwards.
    if (definition_.presentationStyle)
        destination_->modalPresentationStyle = *definition_.presentationStyle;
    if (definition_.transitionStyle)
        destination_->modalTransitionStyle = *definition_.transitionStyle;
}

void StoryboardSegue::perform() {
    // A show segue falls through to present when the source has no navigation controller;
    // presentModally always presents.
    if (definition_.kind == SegueKind::show) {
        if (auto navigation = source_->navigationController()) {
            navigation->push(destination_, definition_.animated);
            return;
        }
    }
    source_->present(destination_, definition_.animated);
}

} // namespace ui
