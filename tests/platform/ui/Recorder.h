/*
 * Declares a test view controller that appends each life-cycle callback it receives to a log
 * shared by several controllers. A test can then read back the exact order across all of them. A
 * helper hands over the log's entries and empties it.
 */
#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

// A controller that writes each life-cycle callback into a shared log as "name.callback".
class Recorder : public ui::ViewController {
public:
    Recorder(std::string name, std::shared_ptr<std::vector<std::string>> log,
             ViewBuilder builder = {})
        : ViewController(std::move(builder)), name_(std::move(name)), log_(std::move(log)) {}

    // Forwards to the constructor through make_shared. The log pointer is shared, so every
    // recorder made with it appends to the same vector.
    static std::shared_ptr<Recorder> make(std::string name,
                                          std::shared_ptr<std::vector<std::string>> log,
                                          ViewBuilder builder = {}) {
        return std::make_shared<Recorder>(std::move(name), std::move(log), std::move(builder));
    }

    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("viewWillAppear"); }
    void viewDidAppear(bool) override { note("viewDidAppear"); }
    void viewWillDisappear(bool) override { note("viewWillDisappear"); }
    void viewDidDisappear(bool) override { note("viewDidDisappear"); }
    void awakeFromNib() override { note("awakeFromNib"); }

    // Entries read as name.event, for example search.viewDidLoad. Subclasses pass their own event
    // text, such as prepare:FavoritesSegue.
    void note(const std::string& event) { log_->push_back(name_ + "." + event); }

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

// Takes the log's entries so far, leaving it empty.
inline std::vector<std::string> take(const std::shared_ptr<std::vector<std::string>>& log) {
    // std::exchange moves the entries out and leaves an empty vector behind in one step.
    return std::exchange(*log, {});
}

} // namespace uitest
