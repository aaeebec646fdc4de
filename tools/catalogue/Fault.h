#pragma once

namespace catalogue {

// A way for the server to answer wrongly, for tests of how clients cope.
struct Fault {
    enum class Kind {
        status,         // the answer has `status` (an API answer carries a "meta" block with it)
        delay,          // the answer comes `delaySeconds` late (real time), otherwise sound
        malformedBody,  // API: a body that is not JSON; media: the transfer breaks off halfway
        wrongTypedBody, // well-formed JSON of the wrong shape: {"data": 5}
        shortPage,      // API: a sound answer whose "data" list keeps only `itemCount` entries
    };
    // Which requests the fault is for: the five API endpoints or the media files.
    enum class Target { api, media };

    // Long enough for any client time-out a test sets, short enough that a forgotten one
    // cannot hang a test run.
    static constexpr double longestDelaySeconds = 30;

    static Fault httpStatus(int status, Target target = Target::api) {
        return {Kind::status, target, status, 0};
    }
    static Fault delay(double seconds, Target target = Target::api) {
        return {Kind::delay, target, 200, seconds};
    }
    static Fault malformedBody(Target target = Target::api) {
        return {Kind::malformedBody, target, 200, 0};
    }
    static Fault wrongTypedBody(Target target = Target::api) {
        return {Kind::wrongTypedBody, target, 200, 0};
    }
    // Media requests ignore it.
    static Fault shortPage(int itemCount) {
        return {Kind::shortPage, Target::api, 200, 0, itemCount};
    }

    Kind kind = Kind::status;
    Target target = Target::api;
    int status = 500;
    double delaySeconds = 0;
    int itemCount = 0;
};

} // namespace catalogue
