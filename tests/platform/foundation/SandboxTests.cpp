#include "foundation/Sandbox.h"
#include "foundation/Settings.h"
#include "foundation/Url.h"
#include "platform/foundation/CachesFolderCases.h"
#include "support/TestSupport.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace foundation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ScopedEnv;

struct FolderCase {
    const char* name;
    std::function<fs::path()> folder;
    fs::path relative;
};

const std::vector<FolderCase>& folderCases() {
    static const std::vector<FolderCase> cases = {
        {"documents", &Sandbox::documentsDirectory, "Documents"},
        {"caches", &Sandbox::cachesDirectory, fs::path("Library") / "Caches"},
        {"preferences", &Sandbox::preferencesDirectory, fs::path("Library") / "Preferences"},
    };
    return cases;
}

TEST(Sandbox, CreatesEachFolderUnderTheHomeOnFirstUse) {
    const fs::path home = testsupport::caseFolder() / "fresh-home";
    ScopedEnv env("VARNELO_HOME", home.string());
    for (const auto& c : folderCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(fs::exists(home / c.relative));
        EXPECT_EQ(c.folder(), home / c.relative);
        EXPECT_TRUE(fs::is_directory(home / c.relative));
    }
}

TEST(Sandbox, FollowsTheEnvironmentOnEveryCall) {
    const fs::path first = testsupport::sandbox() / "first";
    const fs::path second = testsupport::sandbox() / "second";
    {
        ScopedEnv env("VARNELO_HOME", first.string());
        EXPECT_EQ(Sandbox::documentsDirectory(), first / "Documents");
    }
    ScopedEnv env("VARNELO_HOME", second.string());
    EXPECT_EQ(Sandbox::documentsDirectory(), second / "Documents");
}

TEST(Sandbox, FallsBackToTheDataHomeThenTheUserHome) {
    const fs::path root = testsupport::sandbox();
    ScopedEnv noHome("VARNELO_HOME", "");
    {
        ScopedEnv data("XDG_DATA_HOME", (root / "data").string());
        EXPECT_EQ(Sandbox::homeDirectory(), root / "data" / "varnelo");
    }
    ScopedEnv relativeData("XDG_DATA_HOME", "relative/data");
    ScopedEnv user("HOME", (root / "user").string());
    EXPECT_EQ(Sandbox::homeDirectory(), root / "user" / ".local" / "share" / "varnelo");
    EXPECT_TRUE(fs::is_directory(root / "user" / ".local" / "share" / "varnelo"));
}

TEST(Sandbox, KeepsCachesWhereLinuxKeepsThemUnlessTheAppHasAHomeOfItsOwn) {
    for (const auto& c : testsupport::cachesFolderCases()) {
        SCOPED_TRACE(c.name);
        const fs::path root = testsupport::caseFolder();
        testsupport::CachesFolderEnvironment env(c, root);
        // What a killed process left there goes on first use, wherever the folder lies.
        const fs::path leftover = root / c.caches / ".%tmp-a1B2c3D4e5F6";
        fs::create_directories(leftover.parent_path());
        std::ofstream(leftover) << "left behind";
        fs::last_write_time(leftover, fs::file_time_type::clock::now() - 11min);

        EXPECT_EQ(Sandbox::cachesDirectory(), root / c.caches);
        EXPECT_EQ(Sandbox::documentsDirectory(), root / c.documents);
        ASSERT_TRUE(testsupport::waitUntilSettled());
        EXPECT_FALSE(fs::exists(leftover));
    }
}

TEST(Settings, FallsBackToEachDefault) {
    ScopedEnv serviceUrl("VARNELO_SERVICE_URL", "");
    ScopedEnv apiKey("VARNELO_API_KEY", "");
    ScopedEnv photoLibrary("VARNELO_PHOTO_LIBRARY", "");
    ScopedEnv photosAccess("VARNELO_PHOTOS_ACCESS", "");
    ScopedEnv uploadUrl("VARNELO_UPLOAD_URL", "");
    ScopedEnv device("VARNELO_DEVICE", "");

    EXPECT_EQ(Settings::serviceUrl(), "https://api.giphy.com");
    EXPECT_EQ(Settings::photoLibraryPath(), testsupport::sandbox() / "PhotoLibrary");
    EXPECT_EQ(Settings::photosAccess(), PhotosAccess::authorized);
    EXPECT_EQ(Settings::deviceIdiom(), DeviceIdiom::phone);

    const std::string key = Settings::apiKey();
    EXPECT_EQ(key.size(), 32u);
    for (char c : key)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;

    auto upload = Url::parse(Settings::uploadUrl());
    ASSERT_TRUE(upload.has_value());
    EXPECT_EQ(upload->scheme(), "http");
    EXPECT_EQ(upload->port(), 3000);
    EXPECT_EQ(upload->path(), "/addGif");
    EXPECT_TRUE(upload->host().starts_with("192.168.") || upload->host().starts_with("10."));
}

TEST(Settings, ReadsEachVariable) {
    ScopedEnv serviceUrl("VARNELO_SERVICE_URL", "http://127.0.0.1:9");
    ScopedEnv apiKey("VARNELO_API_KEY", "user-key");
    ScopedEnv photoLibrary("VARNELO_PHOTO_LIBRARY", "/srv/photos");
    ScopedEnv uploadUrl("VARNELO_UPLOAD_URL", "http://10.0.0.2:3000/addGif");
    ScopedEnv device("VARNELO_DEVICE", "pad");

    EXPECT_EQ(Settings::serviceUrl(), "http://127.0.0.1:9");
    EXPECT_EQ(Settings::apiKey(), "user-key");
    EXPECT_EQ(Settings::photoLibraryPath(), "/srv/photos");
    EXPECT_EQ(Settings::uploadUrl(), "http://10.0.0.2:3000/addGif");
    EXPECT_EQ(Settings::deviceIdiom(), DeviceIdiom::pad);
}

TEST(Settings, ReadsEachPhotosAccessAnswer) {
    struct Case {
        const char* text;
        PhotosAccess access;
    };
    const std::vector<Case> cases = {
        {"authorized", PhotosAccess::authorized}, {"denied", PhotosAccess::denied},
        {"restricted", PhotosAccess::restricted}, {"limited", PhotosAccess::limited},
        {"bogus", PhotosAccess::authorized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedEnv env("VARNELO_PHOTOS_ACCESS", c.text);
        EXPECT_EQ(Settings::photosAccess(), c.access);
    }
}

} // namespace
} // namespace foundation
