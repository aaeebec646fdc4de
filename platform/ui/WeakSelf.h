#pragma once

#include <memory>

namespace ui {

// A weak pointer to `self` that keeps the caller's own type, so a callback body needs no cast.
// `self` must already be owned by a shared_ptr (every Responder is, through make()).
template <class T> std::weak_ptr<T> weakSelf(T* self) {
    return std::shared_ptr<T>(self->shared_from_this(), self);
}

} // namespace ui
