/*
 * Keeps a map from key to a bool, 64-bit integer, double or string behind one mutex, loads it from
 * a JSON file once in the constructor and rewrites the whole file after every change while still
 * holding the lock. The typed getters copy a value out with objectForKey and convert it outside
 * the lock, through asDouble, truncated or a formatter for each alternative.
 */
#include "foundation/UserDefaults.h"

#include "foundation/Console.h"
#include "foundation/FileIO.h"
#include "foundation/Sandbox.h"

#include <cerrno>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <strings.h>

namespace foundation {
namespace {

using Json = nlohmann::json;

template <class... Visitors> struct Overloaded : Visitors... { using Visitors::operator()...; };
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

// The whole text must be a number: "12abc", " 12" and "+12" fail.
std::optional<double> parseNumber(const std::string& text) {
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return number;
}

// Truncates toward zero: 3.9 gives 3, -3.9 gives -3 and 1e19 gives 0.
std::int64_t truncated(double number) {
    // Out of range (or NaN) does not convert; casting it would be undefined.
    if (!(number > -9.2e18 && number < 9.2e18))
        return 0;
    return static_cast<std::int64_t>(number);
}

// true gives 1 and false 0; an integer above 2^53 may lose precision as a double.
std::optional<double> asDouble(const UserDefaults::Value& value) {
    return std::visit(Overloaded{
                          [](bool flag) -> std::optional<double> { return flag ? 1.0 : 0.0; },
                          [](std::int64_t number) -> std::optional<double> {
                              return static_cast<double>(number);
                          },
                          [](double number) -> std::optional<double> { return number; },
                          [](const std::string& text) { return parseNumber(text); },
                      },
                      value);
}

std::optional<UserDefaults::Value> fromJson(const Json& json) {
    switch (json.type()) {
    case Json::value_t::boolean:
        return UserDefaults::Value{json.get<bool>()};
    case Json::value_t::number_integer:
        return UserDefaults::Value{json.get<std::int64_t>()};
    case Json::value_t::number_unsigned:
        // A number above the int64 range becomes a double; null, arrays and objects give nullopt,
        // and load skips them.
        if (json.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max())
            return UserDefaults::Value{static_cast<std::int64_t>(json.get<std::uint64_t>())};
        return UserDefaults::Value{json.get<double>()};
    case Json::value_t::number_float:
        return UserDefaults::Value{json.get<double>()};
    case Json::value_t::string:
        return UserDefaults::Value{json.get<std::string>()};
    default:
        return std::nullopt;
    }
}

Json toJson(const UserDefaults::Value& value) {
    return std::visit([](const auto& held) { return Json(held); }, value);
}

} // namespace

UserDefaults& UserDefaults::standard() {
    // A function-local static: the first call builds it exactly once, even with threads racing,
    // and it loads the file then.
    static UserDefaults defaults(standardFile());
    return defaults;
}

std::filesystem::path UserDefaults::standardFile() {
    return Sandbox::preferencesDirectory() / "defaults.json";
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

void UserDefaults::set(const std::string& key, bool value) {
    store(key, value);
}
void UserDefaults::set(const std::string& key, int value) {
    // Widened so an int lands in the same alternative as any other integer.
    store(key, std::int64_t{value});
}
void UserDefaults::set(const std::string& key, std::int64_t value) {
    store(key, value);
}
void UserDefaults::set(const std::string& key, double value) {
    store(key, value);
}
void UserDefaults::set(const std::string& key, std::string value) {
    store(key, std::move(value));
}
// Without this overload a string literal would pick the bool overload, since the pointer-to-bool
// conversion beats the user-defined one to std::string.
void UserDefaults::set(const std::string& key, const char* value) {
    store(key, std::string(value));
}

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    // The file is rewritten only when a key was there.
    if (values_.erase(key) > 0)
        save();
}

std::optional<UserDefaults::Value> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    // A copy, so the getters convert after the lock is released.
    return found->second;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value)
        return 0;
    // An integer comes back as it is, not through double; anything else goes through asDouble, so
    // "3.7" gives 3 and "abc" 0.
    if (auto* number = std::get_if<std::int64_t>(&*value))
        return *number;
    return truncated(asDouble(*value).value_or(0));
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value)
        return false;
    if (auto* text = std::get_if<std::string>(&*value)) {
        const char* c = text->c_str();
        // strcasecmp ignores case, so "YES" and "yes" agree; other text is read as a number, so
        // "2" is true and "maybe" false.
        if (::strcasecmp(c, "yes") == 0 || ::strcasecmp(c, "true") == 0)
            return true;
        if (::strcasecmp(c, "no") == 0 || ::strcasecmp(c, "false") == 0)
            return false;
    }
    return asDouble(*value).value_or(0) != 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value ? asDouble(*value).value_or(0) : 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value)
        return std::nullopt;
    return std::visit(Overloaded{
                          [](bool flag) { return std::string(flag ? "1" : "0"); },
                          [](std::int64_t number) { return std::to_string(number); },
                          [](double number) {
                              char text[32];
                              // to_chars without a format writes the shortest text that reads back
                              // as the same double: 0.1 gives "0.1".
                              auto result = std::to_chars(text, text + sizeof text, number);
                              return std::string(text, result.ptr);
                          },
                          [](const std::string& text) { return text; },
                      },
                      *value);
}

void UserDefaults::store(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
    // Saving under the lock keeps writes in the order of the changes, so the file never holds an
    // older map than memory.
    save();
}

void UserDefaults::load() {
    auto bytes = readFile(file_);
    if (!bytes) {
        // A missing file, as on a first launch, prints nothing.
        if (bytes.error().code != ENOENT)
            print("UserDefaults: cannot read " + file_.string() + ": " + bytes.error().description);
        return;
    }
    // With exceptions off, malformed JSON gives a discarded value, which is no object.
    const Json json = Json::parse(*bytes, nullptr, false);
    if (!json.is_object()) {
        print("UserDefaults: " + file_.string() + " is not a JSON object; starting empty");
        return;
    }
    for (const auto& [key, item] : json.items())
        if (auto value = fromJson(item))
            values_.emplace(key, std::move(*value));
}

void UserDefaults::save() {
    Json json = Json::object();
    for (const auto& [key, value] : values_)
        json[key] = toJson(value);
    if (Status written =
            writeAtomically(file_, json.dump(2, ' ', false, Json::error_handler_t::replace));
        !written)
        print("UserDefaults: cannot save " + file_.string() + ": " + written.error().description);
}

} // namespace foundation
