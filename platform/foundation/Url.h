#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// One name=value pair of a query, percent-decoded. A pair written without "=" has no value.
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const QueryItem&) const = default;
};

// An address, parsed as strictly as the phone's URL type: text with a character no address
// may hold (a blank, a control character, a non-ASCII byte, or one of " < > \ ^ ` { | }),
// a stray "[" or "]" outside an IPv6 host, a second "#", a malformed percent escape or a port
// that is not a number does not parse. Relative references ("a/b.gif") parse with no scheme.
// A value: copy it freely; the derived addresses leave the original unchanged.
class Url {
public:
    [[nodiscard]] static std::optional<Url> parse(std::string_view text);
    // The file address of a path; a relative path is taken from the current folder.
    [[nodiscard]] static Url fileUrl(const std::filesystem::path& path);

    // The text the address was parsed from, or built from its parts.
    [[nodiscard]] const std::string& absoluteString() const { return text_; }
    // As written; "" when the address has none.
    [[nodiscard]] const std::string& scheme() const { return scheme_; }
    // Percent-decoded, without an IPv6 literal's brackets; "" when there is none.
    [[nodiscard]] const std::string& host() const { return host_; }
    [[nodiscard]] std::optional<int> port() const { return port_; }
    // Percent-decoded, without a trailing "/" (except for the root "/" itself).
    [[nodiscard]] std::string path() const;
    [[nodiscard]] const std::string& percentEncodedPath() const { return path_; }
    // The raw query after "?", still percent-encoded.
    [[nodiscard]] const std::optional<std::string>& query() const { return query_; }
    [[nodiscard]] std::vector<QueryItem> queryItems() const;
    // The decoded value of the first item with the name, if there is one with a value.
    [[nodiscard]] std::optional<std::string> queryValue(std::string_view name) const;
    [[nodiscard]] const std::optional<std::string>& fragment() const { return fragment_; }
    [[nodiscard]] bool isFileUrl() const;
    // Whether the scheme is http or https, in any case: the only addresses the network code
    // reads and the players stream.
    [[nodiscard]] bool isHttpOrHttps() const;

    // The last component of path(); "" for "/" or an empty path.
    [[nodiscard]] std::string lastPathComponent() const;
    // What follows the last "." of the last component ("" for none, "a." or ".hidden").
    [[nodiscard]] std::string pathExtension() const;

    // The component is percent-encoded as needed ("/" separates further components). The
    // address keeps its meaning: on an empty path without an authority, a component that would
    // read as an authority ("//h") or, without a scheme, as a scheme ("a:b") is written behind
    // "/." or "./".
    [[nodiscard]] Url appendingPathComponent(std::string_view component) const;
    [[nodiscard]] Url appendingPathExtension(std::string_view extension) const;
    [[nodiscard]] Url deletingPathExtension() const;

    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    Url() = default;
    [[nodiscard]] Url withPercentEncodedPath(std::string path) const;
    void rebuildText();

    std::string text_;
    std::string scheme_;
    std::optional<std::string> authority_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Encodes a query value as UTF-8: the RFC 3986 unreserved characters (letters, digits,
// "-", ".", "_", "~") stay, every other byte becomes "%XX" (a blank becomes "%20"), so the
// value can never end its item or add another.
[[nodiscard]] std::string percentEncodeQueryValue(std::string_view value);

} // namespace foundation
