/*
 * Test fixture that opens a persistence realm on a store file of the case's own, using the Item
 * schema, and adds helpers that write and read Items. open turns a failed open into a test failure
 * and a null pointer. store puts all of its adds in one write transaction, and stored and
 * storedIds read every Item back.
 */
#pragma once

#include "persistence/Realm.h"
#include "platform/persistence/Item.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A store file of the test's own in the sandbox, with helpers that speak in Items.
class StoreTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t version = 3;

    std::filesystem::path file = testsupport::caseFolder() / "store.sqlite";

    // schemaVersion defaults to version, so a test can reopen the same file at another version by
    // passing a different number.
    [[nodiscard]] persistence::Configuration
    configuration(std::uint32_t schemaVersion = version) const {
        return {file, schemaVersion, {}, {Item::schema()}};
    }

    std::shared_ptr<persistence::Realm> open() { return open(configuration()); }
    std::shared_ptr<persistence::Realm> open(persistence::Configuration configuration) {
        auto realm = persistence::Realm::open(std::move(configuration));
        EXPECT_TRUE(realm) << realm.error().description;
        // Yields null on failure, so callers must check the result before dereferencing it.
        return realm ? *realm : nullptr;
    }

    static void store(persistence::Realm& realm, const std::vector<Item>& items,
                      persistence::UpdatePolicy policy = persistence::UpdatePolicy::all) {
        // An ASSERT in this void helper returns only from the helper. The calling test keeps
        // running after a failed write, so callers that depend on the write need their own check.
        ASSERT_TRUE(realm.beginWrite());
        for (const Item& item : items) {
            const auto added = realm.add(item, policy);
            ASSERT_TRUE(added) << added.error().description;
        }
        ASSERT_TRUE(realm.commitWrite());
    }

    static std::vector<Item> stored(persistence::Realm& realm) {
        auto items = realm.objects<Item>();
        EXPECT_TRUE(items) << items.error().description;
        return items ? *items : std::vector<Item>();
    }

    static std::vector<std::string> storedIds(persistence::Realm& realm) {
        std::vector<std::string> ids;
        for (const Item& item : stored(realm))
            ids.push_back(item.id);
        return ids;
    }
};
