/*
 * Shared driver for table-driven JSON decoding tests. Each DecodingCase pairs a body with either
 * the record it must decode to or the exact failure description. expectDecoding runs decodeJson
 * over every case under a trace of the case name.
 */
#pragma once

#include "Varnelo/service/JsonCoding.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace servicetest {

// One body and what decoding it must give: the record, or the failure's description.
template <class Record> struct DecodingCase {
    std::string name;
    std::string json;
    std::optional<Record> expected;
    // Checked only when expected is empty; cases that decode leave it empty.
    std::string error;
};

template <class Record> void expectDecoding(const std::vector<DecodingCase<Record>>& cases) {
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto result = varnelo::decodeJson<Record>(testCase.json);
        if (testCase.expected) {
            ASSERT_TRUE(result.hasValue()) << result.error().description;
            // Records are compared with ==. On a mismatch both sides are re-encoded, so the
            // failure message shows readable JSON.
            EXPECT_TRUE(*result == *testCase.expected)
                << "decoded  " << varnelo::encodeJson(*result) << "\nexpected "
                << varnelo::encodeJson(*testCase.expected);
        } else {
            ASSERT_FALSE(result.hasValue()) << varnelo::encodeJson(*result);
            // A failing case must report the JSON decoding domain as well as the exact
            // description.
            EXPECT_EQ(result.error().domain, varnelo::jsonDecodingErrorDomain);
            EXPECT_EQ(result.error().description, testCase.error);
        }
    }
}

} // namespace servicetest
