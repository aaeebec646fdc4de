/*
 * Parses address text by peeling parts off in a fixed order: character and escape checks, then the
 * fragment at the first "#", the scheme before the first ":", the authority after "//", the query
 * at the first "?", and the rest is the path. Parts are kept as written and still percent-encoded,
 * except the decoded host; the accessors decode on demand. The path-editing methods copy the
 * value, change only the encoded path and rebuild the text from the parts, so scheme, authority,
 * query and fragment carry over.
 */
#include "foundation/Url.h"

#include <cassert>
#include <cctype>
#include <charconv>
#include <system_error>

namespace foundation {
namespace {

// These tests compare ASCII ranges directly, so a non-ASCII byte never passes and no locale
// affects them.
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelimiter(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Every character an address may hold somewhere: RFC 3986's unreserved, reserved and "%".
bool isUrlCharacter(char c) {
    return isUnreserved(c) || isSubDelimiter(c) ||
           std::string_view(":/?#[]@%").find(c) != std::string_view::npos;
}

// "/" is included so that a path's separators survive percentEncode; "%" is not, so a literal "%"
// becomes "%25".
bool isPathCharacter(char c) {
    return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/';
}

// Expects a digit already checked with isHexDigit: 'B' gives 11.
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Schemes compare without regard to case (RFC 3986, 3.1); `lowercase` is in lower case.
bool isScheme(std::string_view scheme, std::string_view lowercase) {
    if (scheme.size() != lowercase.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(scheme[i])) != lowercase[i])
            return false;
    return true;
}

bool hasWellFormedEscapes(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        // "a%2Fb" passes; "a%2" and "%G1" fail. A checked escape is skipped whole.
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

std::string percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Each "%XX" becomes one byte ("a%20b" gives "a b"); a "%" without two hex digits after it
        // is copied as it is.
        if (text[i] == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) &&
            isHexDigit(text[i + 2])) {
            decoded.push_back(
                static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

template <class KeepPredicate>
std::string percentEncode(std::string_view text, KeepPredicate keep) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        if (keep(c)) {
            encoded.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            // The high nibble comes first, in upper-case hex, so a blank (0x20) becomes "%20".
            encoded += {'%', digits[byte >> 4], digits[byte & 0xF]};
        }
    }
    return encoded;
}

// A letter, then letters, digits, "+", "-" or "."; "a/b" fails, so a ":" later in a relative path
// makes no scheme.
bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme.front()))
        return false;
    for (char c : scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

// Accepts any non-empty mix of hex digits, ":" and "."; the brackets are already off.
bool isIpv6Literal(std::string_view inside) {
    if (inside.empty())
        return false;
    for (char c : inside)
        if (!isHexDigit(c) && c != ':' && c != '.')
            return false;
    return true;
}

// A port is absent (empty text) or a number up to 65535.
struct ParsedPort {
    bool valid = false;
    std::optional<int> port;
};

ParsedPort parsePort(std::string_view text) {
    if (text.empty())
        return {true, std::nullopt};
    int port = 0;
    // Only ASCII digits pass, so a sign or blank fails; from_chars reports overflow for a very
    // long number, "99999" fails the range check and "080" gives 80.
    for (char c : text)
        if (!isDigit(c))
            return {};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size() || port > 65535)
        return {};
    return {true, port};
}

struct HostAndPort {
    std::string host;
    std::optional<int> port;
};

// The authority's host and port; "[" and "]" are allowed only around an IPv6 literal.
std::optional<HostAndPort> parseAuthority(std::string_view authority) {
    // The userinfo ends at the last "@" and is dropped, so "u:p@h:80" leaves "h:80".
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        if (authority.substr(0, at).find_first_of("[]") != std::string_view::npos)
            return std::nullopt;
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        // For "[::1]:8080" the host is "::1" and the port text "8080"; anything but ":" right
        // after "]" fails.
        const size_t close = authority.find(']');
        if (close == std::string_view::npos || !isIpv6Literal(authority.substr(1, close - 1)))
            return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return std::nullopt;
        if (!rest.empty())
            portText = rest.substr(1);
    } else {
        // The last ":" splits off the port, so "h:80" gives host "h" and port 80, while "a:b:80"
        // leaves a host holding ":" and fails.
        const size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            portText = authority.substr(colon + 1);
        }
        if (host.find_first_of("[]:") != std::string_view::npos)
            return std::nullopt;
    }
    // An empty port text, as in "h" or "h:", gives no port.
    const ParsedPort port = parsePort(portText);
    if (!port.valid)
        return std::nullopt;
    return HostAndPort{percentDecode(host), port.port};
}

// The index of the "/" that starts the last non-empty component, and that component's end.
std::pair<size_t, size_t> lastSegmentBounds(std::string_view path) {
    size_t end = path.size();
    // Trailing slashes are skipped first, so "/a/b//" gives bounds 3 and 4, around "b"; for "/" or
    // "" the end is at or before the start, meaning no component.
    while (end > 0 && path[end - 1] == '/')
        --end;
    const size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return {start, end};
}

// The position of the "." that starts the last component's extension, if it has one.
std::optional<size_t> extensionDot(std::string_view path) {
    const auto [start, end] = lastSegmentBounds(path);
    if (end <= start)
        return std::nullopt;
    const size_t dot = path.substr(start, end - start).rfind('.');
    // A leading dot (".hidden") or a final one ("a.") is no extension; for "/a/b.gif/" the dot is
    // at 4.
    if (dot == std::string_view::npos || dot == 0 || start + dot + 1 == end)
        return std::nullopt;
    return start + dot;
}

// A path that starts an address without an authority, written so that it keeps its meaning:
// one beginning "//" would be read as an authority, and without a scheme a first segment
// holding ":" as a scheme. RFC 3986 (3.3, 4.2) writes such a path behind "/." or "./", which
// names the same path.
std::string unambiguousLeadingPath(std::string_view path, bool hasScheme) {
    if (path.starts_with("//"))
        return "/." + std::string(path);
    // For "//h" this gives "/.//h", and without a scheme "a:b" gives "./a:b"; a ":" after the
    // first "/" ("a/b:c") is left alone.
    const std::string_view firstSegment = path.substr(0, path.find('/'));
    if (!hasScheme && firstSegment.find(':') != std::string_view::npos)
        return "./" + std::string(path);
    return std::string(path);
}

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // Every byte is checked before any splitting, so one blank or non-ASCII byte anywhere fails
    // the whole parse.
    for (char c : text)
        if (!isUrlCharacter(c))
            return std::nullopt;
    if (!hasWellFormedEscapes(text))
        return std::nullopt;

    Url url;
    url.text_ = std::string(text);
    std::string_view rest = text;

    // The fragment goes first, so a "?", ":" or "//" inside it is never read as another part.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (fragment.find_first_of("#[]") != std::string_view::npos)
            return std::nullopt;
        url.fragment_ = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    // When the text before the first ":" is no valid scheme, the ":" stays in the path, as in a
    // relative reference.
    if (const size_t colon = rest.find(':');
        colon != std::string_view::npos && isValidScheme(rest.substr(0, colon))) {
        url.scheme_ = std::string(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t end = rest.find_first_of("/?");
        const std::string_view authority = rest.substr(0, end);
        auto hostAndPort = parseAuthority(authority);
        if (!hostAndPort)
            return std::nullopt;
        // The raw authority is kept so rebuildText writes it back exactly, userinfo and brackets
        // included.
        url.authority_ = std::string(authority);
        url.host_ = std::move(hostAndPort->host);
        url.port_ = hostAndPort->port;
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    if (const size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.find_first_of("[]") != std::string_view::npos ||
        (url.query_ && url.query_->find_first_of("[]") != std::string::npos))
        return std::nullopt;
    url.path_ = std::string(rest);
    return url;
}

Url Url::fileUrl(const std::filesystem::path& path) {
    std::error_code error;
    // If absolute fails, the path is used as given.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = path;
    auto url = parse("file://" + percentEncode(absolute.string(), isPathCharacter));
    assert(url && "an encoded path always parses");
    return *url;
}

std::string Url::path() const {
    std::string decoded = percentDecode(path_);
    // One character is always kept, so "/a/b//" gives "/a/b" and "//" gives "/".
    while (decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    return decoded;
}

std::vector<QueryItem> Url::queryItems() const {
    std::vector<QueryItem> items;
    if (!query_ || query_->empty())
        return items;
    std::string_view rest = *query_;
    for (;;) {
        // "a=1&b&c=" gives a with "1", b with no value and c with ""; a trailing "&" adds an item
        // with an empty name.
        const size_t ampersand = rest.find('&');
        const std::string_view pair = rest.substr(0, ampersand);
        const size_t equals = pair.find('=');
        // Splitting at the first "=" before decoding means "a=b=c" gives value "b=c", and an
        // encoded "%26" or "%3D" stays inside its name or value.
        QueryItem item{percentDecode(pair.substr(0, equals)), std::nullopt};
        if (equals != std::string_view::npos)
            item.value = percentDecode(pair.substr(equals + 1));
        items.push_back(std::move(item));
        if (ampersand == std::string_view::npos)
            break;
        rest.remove_prefix(ampersand + 1);
    }
    return items;
}

std::optional<std::string> Url::queryValue(std::string_view name) const {
    // Stops at the first item with the name, returning its value even when that item has no "=".
    for (auto& item : queryItems())
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

bool Url::isFileUrl() const {
    return isScheme(scheme_, "file");
}

bool Url::isHttpOrHttps() const {
    return isScheme(scheme_, "http") || isScheme(scheme_, "https");
}

std::string Url::lastPathComponent() const {
    // Uses the decoded path with trailing slashes gone, so "/a/b/" gives "b", a relative "a" gives
    // "a" and an empty path gives "".
    const std::string decoded = path();
    if (decoded == "/")
        return "";
    const size_t slash = decoded.rfind('/');
    return slash == std::string::npos ? decoded : decoded.substr(slash + 1);
}

std::string Url::pathExtension() const {
    const std::string component = lastPathComponent();
    // "b.tar.gz" gives "gz"; "a." gives "" because nothing follows the dot.
    const size_t dot = component.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    return component.substr(dot + 1);
}

Url Url::appendingPathComponent(std::string_view component) const {
    std::string path = path_;
    std::string encoded = percentEncode(component, isPathCharacter);
    // Here the component becomes the whole path, with no "/" in front, so a relative address stays
    // relative.
    if (path.empty() && !authority_)
        return withPercentEncodedPath(unambiguousLeadingPath(encoded, !scheme_.empty()));
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    while (!path.empty() && path.back() == '/' && !encoded.empty() && encoded.front() == '/')
        encoded.erase(0, 1);
    return withPercentEncodedPath(path + encoded);
}

Url Url::appendingPathExtension(std::string_view extension) const {
    const auto [start, end] = lastSegmentBounds(path_);
    // The extension goes before any trailing slashes: "/a/b/" with "gif" gives "/a/b.gif/".
    if (end <= start || extension.empty())
        return *this;
    std::string path = path_;
    std::string suffix = ".";
    suffix += percentEncode(extension, isPathCharacter);
    path.insert(end, suffix);
    return withPercentEncodedPath(std::move(path));
}

Url Url::deletingPathExtension() const {
    const auto dot = extensionDot(path_);
    if (!dot)
        return *this;
    const size_t end = lastSegmentBounds(path_).second;
    std::string path = path_;
    // Erases from the dot to the component's end, keeping trailing slashes: "/a/b.gif/" becomes
    // "/a/b/".
    path.erase(*dot, end - *dot);
    return withPercentEncodedPath(std::move(path));
}

Url Url::withPercentEncodedPath(std::string path) const {
    Url url = *this;
    url.path_ = std::move(path);
    url.rebuildText();
    return url;
}

void Url::rebuildText() {
    text_.clear();
    if (!scheme_.empty())
        text_ += scheme_ + ":";
    if (authority_)
        text_ += "//" + *authority_;
    text_ += path_;
    if (query_)
        text_ += "?" + *query_;
    if (fragment_)
        text_ += "#" + *fragment_;
}

std::string percentEncodeQueryValue(std::string_view value) {
    // "a&b=c d" gives "a%26b%3Dc%20d".
    return percentEncode(value, isUnreserved);
}

} // namespace foundation
