#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace foundation {

// Small typed values kept by key across launches. Every change is written at once, atomically,
// to a JSON file (the standard one is Library/Preferences/defaults.json); a new instance on the
// same file reads them back. A date is kept as its seconds since 1970 (a double). A file that
// cannot be read or written leaves the values in memory and prints a console line saying so.
// Thread-safe.
class UserDefaults {
public:
    using Value = std::variant<bool, std::int64_t, double, std::string>;

    // The instance on the sandbox's preferences file, made on first use.
    static UserDefaults& standard();
    static std::filesystem::path standardFile();

    // Reads the values kept in the file, if it exists.
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    void set(const std::string& key, bool value);
    void set(const std::string& key, int value);
    void set(const std::string& key, std::int64_t value);
    void set(const std::string& key, double value);
    void set(const std::string& key, std::string value);
    void set(const std::string& key, const char* value);
    void removeObject(const std::string& key);

    [[nodiscard]] std::optional<Value> objectForKey(const std::string& key) const;
    // As the platform converts: numbers and booleans into one another, numeric text (and for
    // booleans "YES", "true", "NO", "false") into numbers, numbers into text; 0, false or
    // nullopt when the key is absent or its value does not convert.
    [[nodiscard]] std::int64_t integerForKey(const std::string& key) const;
    [[nodiscard]] bool boolForKey(const std::string& key) const;
    [[nodiscard]] double doubleForKey(const std::string& key) const;
    [[nodiscard]] std::optional<std::string> stringForKey(const std::string& key) const;

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    void store(const std::string& key, Value value);
    void load();
    void save();

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::map<std::string, Value> values_;
};

} // namespace foundation
