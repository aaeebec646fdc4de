/*
 * Checks when FramePacer schedules the next frame after one is drawn. A redraw request lands one
 * slot after the drawn frame, and a frame's own next-change time is kept only when it falls later
 * than that slot.
 */
#include "desktop/FramePacer.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using desktop::FramePacer;

constexpr double slot = FramePacer::frameInterval;

// Each case draws at 10 s; the expected time is the later of one slot after 10 and the reported
// next change, with a noted change pulling it to the slot.
TEST(FramePacer, DrawsAChangeAtTheNextSlotAndWhatMovesWhenItNextChanges) {
    struct Case {
        const char* name;
        // What the frame drawn at 10 s reports, and whether something changed after it.
        std::optional<double> nextChange;
        bool changedAfter;
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {"still", std::nullopt, false, std::nullopt},
        {"a change", std::nullopt, true, 10 + slot},
        {"an animation", 10, false, 10 + slot},
        {"a video's next picture", 10.05, false, 10.05},
        {"a change before the video's next picture", 10.05, true, 10 + slot},
        {"a spinner's step sooner than a slot", 10.001, false, 10 + slot},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FramePacer pacer;
        // A fresh pacer is due at once, before any frame has been drawn.
        EXPECT_TRUE(pacer.isDue(0)) << "the first frame";
        pacer.frameDrawn(10, test.nextChange);
        if (test.changedAfter)
            pacer.noteChange();
        EXPECT_EQ(pacer.nextFrame(), test.expected);
        if (test.expected) {
            // The frame becomes due exactly at the scheduled time, not a millisecond before it.
            EXPECT_FALSE(pacer.isDue(*test.expected - 0.001));
            EXPECT_TRUE(pacer.isDue(*test.expected));
        }
    }
}

} // namespace
