#pragma once

// Internal to photos: collects the requests a change block makes on its thread.

#include "photos/AssetCreationRequest.h"

#include <memory>
#include <vector>

namespace photos {

class ChangeTransaction {
public:
    // The transaction whose change block runs on the calling thread, or null.
    static ChangeTransaction* current();

    // Makes the transaction current on this thread for the scope's life.
    class Scope {
    public:
        explicit Scope(ChangeTransaction& transaction);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ChangeTransaction* previous_;
    };

    void add(std::shared_ptr<const AssetCreationRequest> request);
    [[nodiscard]] const std::vector<std::shared_ptr<const AssetCreationRequest>>&
    creationRequests() const {
        return creationRequests_;
    }

private:
    std::vector<std::shared_ptr<const AssetCreationRequest>> creationRequests_;
};

} // namespace photos
