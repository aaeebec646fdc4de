#pragma once

// Which of these an operation returns, and where a bool or an optional stays instead: README.md
// in this folder.

#include <string>
#include <utility>
#include <variant>

namespace foundation {

// What failed and why, in the words of the layer that failed (for example libcurl's or
// SQLite's own text). `code` is the domain's number, 0 when it has none.
struct Error {
    std::string domain;
    int code = 0;
    std::string description;

    [[nodiscard]] const std::string& localizedDescription() const { return description; }
    bool operator==(const Error&) const = default;
};

// A value or the error that prevented it.
template <class T> class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(Error error) : state_(std::move(error)) {}

    [[nodiscard]] bool hasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    [[nodiscard]] const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// Success or the error that prevented it.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), failed_(true) {}

    [[nodiscard]] bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

} // namespace foundation
