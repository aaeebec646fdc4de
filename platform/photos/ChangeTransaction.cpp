/*
 * Keeps a per-thread pointer to the active transaction. Scope saves the previous pointer and
 * restores it when it is destroyed, so scopes nest and end in reverse order.
 */
#include "photos/ChangeTransaction.h"

namespace photos {
namespace {
thread_local ChangeTransaction* currentTransaction = nullptr;
}

ChangeTransaction* ChangeTransaction::current() {
    return currentTransaction;
}

ChangeTransaction::Scope::Scope(ChangeTransaction& transaction) : previous_(currentTransaction) {
    currentTransaction = &transaction;
}

ChangeTransaction::Scope::~Scope() {
    currentTransaction = previous_;
}

void ChangeTransaction::add(std::shared_ptr<const AssetCreationRequest> request) {
    creationRequests_.push_back(std::move(request));
}

} // namespace photos
