/*
 * Counts destroyed copies in one record that every copy shares, and how many of them died off the
 * main thread.
 */
#include "support/ReleaseWitness.h"

#include "dispatch/Queue.h"

namespace testsupport {

ReleaseWitness::ReleaseWitness() : record_(std::make_shared<Record>()) {}

ReleaseWitness::ReleaseWitness(const ReleaseWitness& other) : record_(other.record_) {}

ReleaseWitness::ReleaseWitness(ReleaseWitness&& other) noexcept
    : record_(std::move(other.record_)) {}

ReleaseWitness::~ReleaseWitness() {
    // A moved-from copy has no record and counts nothing, so only live copies are tallied.
    if (!record_)
        return;
    ++record_->releases;
    if (!dispatch::isMainThread())
        ++record_->releasesOffMain;
}

int ReleaseWitness::releases() const {
    return record_->releases;
}

int ReleaseWitness::releasesOffMain() const {
    return record_->releasesOffMain;
}

} // namespace testsupport
