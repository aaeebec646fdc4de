/*
 * Tests a pool of reusable cells keyed by an identifier. The pool gets two callbacks. The first
 * runs on each newly made card, and here it stamps the identifier and logs it. The second runs on
 * a reused card before that card's own prepareForReuse. A dequeue hands out the most recently
 * enqueued card waiting under the identifier, falls back to the registered factory, and returns
 * null when there is neither.
 */
#include "ui/Label.h"
#include "ui/Nib.h"
#include "ui/ReusePool.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// A cell named for the order it was made in, that writes its preparation into a shared log.
// Its identifier is the test's to set, as a view sets its own cells'.
class Card : public ui::View {
    // A private tag type: only make can build a Key, yet make_shared can still reach the public
    // constructor.
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<Card> make(std::string name, Log& log, std::string identifier = {}) {
        return std::make_shared<Card>(Key{}, std::move(name), log, std::move(identifier));
    }
    Card(Key, std::string name, Log& log, std::string identifier)
        : name(std::move(name)), identifier(std::move(identifier)), log_(log) {}

    [[nodiscard]] const std::string& reuseIdentifier() const { return identifier; }
    void prepareForReuse() { log_.push_back("prepare " + name); }

    const std::string name;
    std::string identifier;

private:
    // Held by reference, so the log must outlive the card. The fixture declares log before pool,
    // so cards held by the pool are destroyed first.
    Log& log_;
};

class ReusePoolTest : public ::testing::Test {
protected:
    Log log;
    // Counts the cards made by every factory, so names keep increasing even after a factory is
    // replaced.
    int made = 0;
    ui::ReusePool<Card> pool{[this](Card& card, const std::string& identifier) {
                                 card.identifier = identifier;
                                 log.push_back("made " + card.name + " as " + identifier);
                             },
                             [this](Card& card) { log.push_back("owner's step " + card.name); }};

    void registerCards(const std::string& identifier, const std::string& prefix = "c") {
        pool.registerFactory(identifier, [this, prefix] {
            return Card::make(prefix + std::to_string(++made), log);
        });
    }

    std::string dequeuedName(const std::string& identifier) {
        const auto card = pool.dequeue(identifier);
        return card ? card->name : "none";
    }
};

// Cards wait last in, first out. c2, enqueued last, comes out first, then c1, and only after that
// is c3 made. Reused cards get the owner's step and then prepareForReuse; newly made cards get
// neither.
TEST_F(ReusePoolTest, HandsOutTheCardThatWaitedLastAfterTheOwnersStepThenMakesNewOnes) {
    registerCards("Item");
    auto first = pool.dequeue("Item");
    auto second = pool.dequeue("Item");
    EXPECT_EQ(log, (Log{"made c1 as Item", "made c2 as Item"})) << "new cards are not prepared";
    pool.enqueue(first);
    pool.enqueue(second);
    log.clear();

    EXPECT_EQ(dequeuedName("Item"), "c2");
    EXPECT_EQ(dequeuedName("Item"), "c1");
    EXPECT_EQ(dequeuedName("Item"), "c3");
    EXPECT_EQ(log, (Log{"owner's step c2", "prepare c2", "owner's step c1", "prepare c1",
                        "made c3 as Item"}));
}

TEST_F(ReusePoolTest, GivesNothingWhenTheIdentifierHasNeitherAWaitingCardNorAFactory) {
    registerCards("Item");
    // This card has an empty identifier, so enqueue does not keep it.
    pool.enqueue(Card::make("made directly", log));
    struct Case {
        const char* name;
        std::string identifier;
    };
    const std::vector<Case> cases{
        {"never registered", "Nothing"},
        {"a card without an identifier is let go, not kept under the empty one", ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(pool.dequeue(testCase.identifier), nullptr);
    }
    // No factory ran and no card was reused, so nothing was logged.
    EXPECT_TRUE(log.empty());
}

TEST_F(ReusePoolTest, HandsOutACardThatWaitsUnderAnIdentifierNoOneRegistered) {
    // As a table's data source may make a cell with its identifier instead of registering.
    pool.enqueue(Card::make("row", log, "Row"));
    EXPECT_EQ(dequeuedName("Row"), "row");
    EXPECT_EQ(dequeuedName("Row"), "none");
    EXPECT_EQ(log, (Log{"owner's step row", "prepare row"}));
}

// The card made by the old factory still waits, so it is handed out first. The next card comes
// from the new factory, numbered 2 because made is shared.
TEST_F(ReusePoolTest, RegisteringAgainReplacesTheFactoryAndKeepsTheWaitingCards) {
    registerCards("Item", "old");
    pool.enqueue(pool.dequeue("Item"));
    registerCards("Item", "new");
    EXPECT_EQ(dequeuedName("Item"), "old1");
    EXPECT_EQ(dequeuedName("Item"), "new2");
}

// An empty nib and a nib whose only view is a label both fail the cell check. Dequeue then ends
// the process with a message naming the identifier and the expected class.
TEST_F(ReusePoolTest, ANibWhoseRootIsNotTheCellClassStopsWithTheIdentifierAndTheClass) {
    struct Case {
        const char* nibName;
        std::vector<std::shared_ptr<ui::View>> topLevel;
    };
    const std::vector<Case> cases{
        {"EmptyCardNib", {}},
        {"LabelCardNib", {ui::Label::make()}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.nibName);
        ui::Nib::registerNib(
            testCase.nibName,
            [views = testCase.topLevel](const std::shared_ptr<ui::Responder>&) { return views; });
        pool.registerNib("Item", ui::Nib::named(testCase.nibName), "UITableViewCell");
        // The message is matched as a regular expression, so its parentheses are escaped.
        EXPECT_DEATH((void)pool.dequeue("Item"),
                     "invalid nib registered for identifier \\(Item\\) - nib must contain "
                     "exactly one top level object which must be a UITableViewCell instance");
    }
}

} // namespace
