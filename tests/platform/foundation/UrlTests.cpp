#include "foundation/Url.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace foundation {
namespace {

struct ValidCase {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
    const char* lastPathComponent;
};

TEST(Url, ParsesTheParts) {
    const std::vector<ValidCase> cases = {
        {"https://api.giphy.com/v1/gifs/trending?api_key=k&limit=20", "https", "api.giphy.com",
         std::nullopt, "/v1/gifs/trending", "api_key=k&limit=20", "trending"},
        {"http://127.0.0.1:8080/media/a.mp4", "http", "127.0.0.1", 8080, "/media/a.mp4",
         std::nullopt, "a.mp4"},
        {"http://example.com", "http", "example.com", std::nullopt, "", std::nullopt, ""},
        {"http://example.com/", "http", "example.com", std::nullopt, "/", std::nullopt, ""},
        {"http://example.com/dir/", "http", "example.com", std::nullopt, "/dir", std::nullopt,
         "dir"},
        {"http://user:secret@host:1/p", "http", "host", 1, "/p", std::nullopt, "p"},
        {"http://[::1]:3000/x", "http", "::1", 3000, "/x", std::nullopt, "x"},
        {"http://host:/p", "http", "host", std::nullopt, "/p", std::nullopt, "p"},
        {"http://host/a%20b/c%2Fd.gif", "http", "host", std::nullopt, "/a b/c/d.gif", std::nullopt,
         "d.gif"},
        {"file:///tmp/My%20Video.mp4", "file", "", std::nullopt, "/tmp/My Video.mp4", std::nullopt,
         "My Video.mp4"},
        {"mailto:someone@example.com", "mailto", "", std::nullopt, "someone@example.com",
         std::nullopt, "someone@example.com"},
        {"relative/path.gif", "", "", std::nullopt, "relative/path.gif", std::nullopt, "path.gif"},
        {"//cdn.example.com/x.gif", "", "cdn.example.com", std::nullopt, "/x.gif", std::nullopt,
         "x.gif"},
        {"http://host/p?", "http", "host", std::nullopt, "/p", "", "p"},
        {"http://host/p?a=1#top", "http", "host", std::nullopt, "/p", "a=1", "p"},
        {"HTTP://Host.Example/P", "HTTP", "Host.Example", std::nullopt, "/P", std::nullopt, "P"},
        {"http://host/!$&'()*+,;=:@-._~", "http", "host", std::nullopt, "/!$&'()*+,;=:@-._~",
         std::nullopt, "!$&'()*+,;=:@-._~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->lastPathComponent(), c.lastPathComponent);
    }
}

TEST(Url, RefusesTextNoAddressMayHold) {
    const std::vector<std::string> cases = {
        "",
        "http://example.com/a b.gif",
        " http://example.com",
        "http://example.com/\"quoted\"",
        "http://example.com/<tag>",
        "http://example.com/back\\slash",
        "http://example.com/caret^",
        "http://example.com/`tick`",
        "http://example.com/{brace}",
        "http://example.com/pipe|",
        "http://example.com/q?a=b c",
        "http://example.com/tab\tx",
        "http://example.com/line\nbreak",
        std::string("http://example.com/nul") + '\0',
        "http://example.com/del\x7f",
        "http://example.com/caf\xc3\xa9",
        "http://example.com/%",
        "http://example.com/%4",
        "http://example.com/%zz",
        "http://example.com/?q=%G1",
        "http://example.com/#a#b",
        "http://example.com/a[1]",
        "http://example.com/?a[]=1",
        "http://[::1/",
        "http://[not-ipv6]/",
        "http://[::1]x/",
        "http://host:port/",
        "http://host:80:90/",
        "http://host:99999/",
        "http://host:-1/",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Url::parse(text).has_value());
    }
}

TEST(Url, DecodesQueryItems) {
    struct Case {
        const char* text;
        std::vector<QueryItem> items;
    };
    const std::vector<Case> cases = {
        {"http://h/p", {}},
        {"http://h/p?", {}},
        {"http://h/p?q=cats&limit=20", {{"q", "cats"}, {"limit", "20"}}},
        {"http://h/p?q=caf%C3%A9%20%26%20co", {{"q", "caf\xc3\xa9 & co"}}},
        {"http://h/p?flag&empty=", {{"flag", std::nullopt}, {"empty", ""}}},
        {"http://h/p?a=1=2", {{"a", "1=2"}}},
        {"http://h/p?a+b=c+d", {{"a+b", "c+d"}}},
        {"http://h/p?a=1&&b=2", {{"a", "1"}, {"", std::nullopt}, {"b", "2"}}},
        {"http://h/p?x=1#frag=2", {{"x", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->queryItems(), c.items);
    }
}

TEST(Url, FindsTheFirstValueOfAName) {
    auto url = Url::parse("http://h/?limit=5&q=a%20b&q=second&flag");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->queryValue("q"), "a b");
    EXPECT_EQ(url->queryValue("limit"), "5");
    EXPECT_EQ(url->queryValue("flag"), std::nullopt);
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);
}

TEST(Url, ReadsPathExtensions) {
    struct Case {
        const char* text;
        const char* extension;
        const char* withoutExtension;
        const char* withMp4;
    };
    const std::vector<Case> cases = {
        {"http://h/a/clip.gif", "gif", "http://h/a/clip", "http://h/a/clip.gif.mp4"},
        {"http://h/a/clip.tar.gz", "gz", "http://h/a/clip.tar", "http://h/a/clip.tar.gz.mp4"},
        {"http://h/a/clip", "", "http://h/a/clip", "http://h/a/clip.mp4"},
        {"http://h/a/.hidden", "", "http://h/a/.hidden", "http://h/a/.hidden.mp4"},
        {"http://h/a/clip.", "", "http://h/a/clip.", "http://h/a/clip..mp4"},
        {"http://h/dir.d/", "d", "http://h/dir/", "http://h/dir.d.mp4/"},
        {"http://h/a.b/clip", "", "http://h/a.b/clip", "http://h/a.b/clip.mp4"},
        {"http://h/clip.gif?x=1.2#f.g", "gif", "http://h/clip?x=1.2#f.g",
         "http://h/clip.gif.mp4?x=1.2#f.g"},
        {"http://h/", "", "http://h/", "http://h/"},
        {"http://h", "", "http://h", "http://h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->pathExtension(), c.extension);
        EXPECT_EQ(url->deletingPathExtension().absoluteString(), c.withoutExtension);
        EXPECT_EQ(url->appendingPathExtension("mp4").absoluteString(), c.withMp4);
    }
}

TEST(Url, AppendsPathComponents) {
    struct Case {
        const char* base;
        const char* component;
        const char* expected;
        const char* lastPathComponent;
    };
    const std::vector<Case> cases = {
        {"http://h/dir", "a.mp4", "http://h/dir/a.mp4", "a.mp4"},
        {"http://h/dir/", "a.mp4", "http://h/dir/a.mp4", "a.mp4"},
        {"http://h", "a.mp4", "http://h/a.mp4", "a.mp4"},
        {"http://h/dir", "my clip #1?.gif", "http://h/dir/my%20clip%20%231%3F.gif",
         "my clip #1?.gif"},
        {"http://h/dir", "100%", "http://h/dir/100%25", "100%"},
        {"http://h/dir", "sub/a.gif", "http://h/dir/sub/a.gif", "a.gif"},
        {"http://h/dir/", "/a.gif", "http://h/dir/a.gif", "a.gif"},
        {"http://h/dir?x=1", "a", "http://h/dir/a?x=1", "a"},
        {"file:///tmp/cache", "caf\xc3\xa9.mp4", "file:///tmp/cache/caf%C3%A9.mp4",
         "caf\xc3\xa9.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.component);
        auto base = Url::parse(c.base);
        ASSERT_TRUE(base.has_value());
        const Url url = base->appendingPathComponent(c.component);
        EXPECT_EQ(url.absoluteString(), c.expected);
        EXPECT_EQ(url.lastPathComponent(), c.lastPathComponent);
        EXPECT_TRUE(Url::parse(url.absoluteString()).has_value());
    }
}

TEST(Url, AppendingToAnEmptyPathWithoutAuthorityKeepsTheAddressesMeaning) {
    struct Case {
        const char* base;
        const char* component;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // Would be read as a host, a scheme, or a port that does not parse.
        {"?q=1", "//host/x", "/.//host/x?q=1"},
        {"?q=1", "a:b/c", "./a:b/c?q=1"},
        {"?q=1", "//h:99999/x", "/.//h:99999/x?q=1"},
        {"#f", "a:b", "./a:b#f"},
        {"x:?q=1", "//host/x", "x:/.//host/x?q=1"},
        // Read as they are written.
        {"?q=1", "a/b", "a/b?q=1"},
        {"?q=1", "/a:b", "/a:b?q=1"},
        {"?q=1", "a/b:c", "a/b:c?q=1"},
        {"x:?q=1", "a:b", "x:a:b?q=1"},
        {"http://h?q=1", "//x", "http://h/x?q=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.component);
        auto base = Url::parse(c.base);
        ASSERT_TRUE(base.has_value());
        const Url url = base->appendingPathComponent(c.component);
        EXPECT_EQ(url.absoluteString(), c.expected);
        const auto reparsed = Url::parse(url.absoluteString());
        ASSERT_TRUE(reparsed.has_value());
        EXPECT_EQ(reparsed->scheme(), base->scheme());
        EXPECT_EQ(reparsed->host(), base->host());
        EXPECT_EQ(reparsed->port(), base->port());
        EXPECT_EQ(reparsed->query(), base->query());
        EXPECT_EQ(reparsed->fragment(), base->fragment());
        EXPECT_EQ(reparsed->percentEncodedPath(), url.percentEncodedPath());
    }
}

TEST(Url, MakesFileUrlsFromPaths) {
    struct Case {
        const char* path;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"/tmp/a.mp4", "file:///tmp/a.mp4"},
        {"/tmp/My Clips/a b.mp4", "file:///tmp/My%20Clips/a%20b.mp4"},
        {"/tmp/100%/#1?.gif", "file:///tmp/100%25/%231%3F.gif"},
        {"/tmp/caf\xc3\xa9", "file:///tmp/caf%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Url url = Url::fileUrl(c.path);
        EXPECT_EQ(url.absoluteString(), c.text);
        EXPECT_TRUE(url.isFileUrl());
        EXPECT_EQ(url.path(), c.path);
    }
}

TEST(Url, MakesRelativePathsAbsolute) {
    const Url url = Url::fileUrl("clip.mp4");
    EXPECT_EQ(url.path(), (std::filesystem::current_path() / "clip.mp4").string());
}

TEST(Url, TellsFileAndWebUrlsByScheme) {
    struct Case {
        const char* text;
        bool isFile;
        bool isHttpOrHttps;
    };
    const std::vector<Case> cases = {
        {"file:///tmp/a", true, false},   {"FILE:///tmp/a", true, false},
        {"files:///tmp/a", false, false}, {"fil:///a", false, false},
        {"http://h/a", false, true},      {"https://h/a", false, true},
        {"HTTP://h/a", false, true},      {"HtTpS://h/a", false, true},
        {"httpx://h/a", false, false},    {"htt://h/a", false, false},
        {"ftp://h/a", false, false},      {"data:text/plain,a", false, false},
        {"/tmp/a", false, false},         {"//h/a", false, false},
        {"h/a.mp4", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->isFileUrl(), c.isFile);
        EXPECT_EQ(url->isHttpOrHttps(), c.isHttpOrHttps);
    }
}

TEST(Url, PercentEncodesQueryValues) {
    struct Case {
        const char* value;
        const char* encoded;
    };
    const std::vector<Case> cases = {
        {"cats", "cats"},
        {"caf\xc3\xa9 & co", "caf%C3%A9%20%26%20co"},
        {"a+b=c#d", "a%2Bb%3Dc%23d"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"x&api_key=stolen", "x%26api_key%3Dstolen"},
        {"50%/?", "50%25%2F%3F"},
        {"", ""},
        {"\xf0\x9f\x98\x80", "%F0%9F%98%80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string encoded = percentEncodeQueryValue(c.value);
        EXPECT_EQ(encoded, c.encoded);
        auto url = Url::parse(std::string("http://h/s?q=") + encoded + "&limit=1");
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->queryValue("q"), c.value);
        EXPECT_EQ(url->queryItems().size(), 2u);
    }
}

} // namespace
} // namespace foundation
