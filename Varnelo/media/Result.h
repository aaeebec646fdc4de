/*
 * Holds one of two cases in a variant, index 0 for the value and 1 for the failure; only success
 * and failure can build one, since both constructors are private.
 */
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace varnelo {

// The application's two-case result: the value an operation produced, or a text saying why it
// produced none.
template <class Value> class Result {
public:
    [[nodiscard]] static Result success(Value value) { return Result(std::move(value)); }
    [[nodiscard]] static Result failure(std::string message) {
        return Result(Failure{std::move(message)});
    }

    [[nodiscard]] bool isSuccess() const { return state_.index() == 0; }
    // Asserts the case in debug builds; without assertions, asking for the wrong case makes
    // std::get throw std::bad_variant_access.
    [[nodiscard]] const Value& value() const {
        assert(isSuccess());
        return std::get<0>(state_);
    }
    [[nodiscard]] const std::string& failureMessage() const {
        assert(!isSuccess());
        return std::get<1>(state_).message;
    }

    bool operator==(const Result&) const = default;

private:
    // Wrapping the message keeps the two constructors apart even when Value is itself std::string.
    struct Failure {
        std::string message;
        bool operator==(const Failure&) const = default;
    };

    explicit Result(Value value) : state_(std::in_place_index<0>, std::move(value)) {}
    explicit Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    std::variant<Value, Failure> state_;
};

} // namespace varnelo
