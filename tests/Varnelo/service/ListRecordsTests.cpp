// The categories, trending-terms and tag-suggestion answers.
#include "DecodingCases.h"
#include "Varnelo/service/CategoriesResult.h"
#include "Varnelo/service/SearchSuggestion.h"
#include "Varnelo/service/TrendingSearch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using varnelo::CategoriesResult;
using varnelo::Category;
using varnelo::SearchSuggestion;
using varnelo::Suggestion;
using varnelo::TrendingSearch;

// Both name and name_encoded must be strings, and an empty string is allowed. Unknown keys are
// ignored at every level. The error gives the path of the first failure, for example $.data[1]
// when only the second category lacks a key. A key differing in case is not matched, so "Name"
// gives a missing name.
TEST(CategoriesResult, RequiresEveryField) {
    // CategoriesResult{} equals the decoding of an empty data array, so its data is a plain vector
    // and not optional.
    servicetest::expectDecoding<CategoriesResult>({
        {"empty data", R"({"data":[]})", CategoriesResult{}, ""},
        {"categories in order",
         R"({"data":[{"name":"Cats","name_encoded":"cats"},{"name":"TV Shows","name_encoded":"tv-shows"}]})",
         CategoriesResult{{Category{"Cats", "cats"}, Category{"TV Shows", "tv-shows"}}}, ""},
        {"empty name_encoded", R"({"data":[{"name":"Cats","name_encoded":""}]})",
         CategoriesResult{{Category{"Cats", ""}}}, ""},
        {"unknown keys ignored",
         R"({"data":[{"name":"a","name_encoded":"b","gif":{"id":1},"subcategories":[]}],
             "pagination":{"count":1},"meta":{"status":200}})",
         CategoriesResult{{Category{"a", "b"}}}, ""},

        {"no data", "{}", {}, "$.data: required key is missing"},
        {"null data", R"({"data":null})", {}, "$.data: expected an array, found null"},
        {"data not an array", R"({"data":{}})", {}, "$.data: expected an array, found an object"},
        {"missing name_encoded",
         R"({"data":[{"name":"a","name_encoded":"a"},{"name":"Cats"}]})",
         {},
         "$.data[1].name_encoded: required key is missing"},
        {"null name",
         R"({"data":[{"name":null,"name_encoded":"x"}]})",
         {},
         "$.data[0].name: expected a string, found null"},
        {"number name",
         R"({"data":[{"name":3,"name_encoded":"x"}]})",
         {},
         "$.data[0].name: expected a string, found a number"},
        {"null category", R"({"data":[null]})", {}, "$.data[0]: expected an object, found null"},
        {"key case differs",
         R"({"data":[{"Name":"a","name_encoded":"a"}]})",
         {},
         "$.data[0].name: required key is missing"},
        {"top level array", "[]", {}, "$: expected an object, found an array"},
    });
}

// A missing data and a null data both give the absent TrendingSearch{}, while [] gives a present,
// empty vector. Each element must be a string, and empty and non-ASCII texts are kept as sent.
TEST(TrendingSearch, TakesAnOptionalListOfTexts) {
    servicetest::expectDecoding<TrendingSearch>({
        {"empty object", "{}", TrendingSearch{}, ""},
        {"null data", R"({"data":null})", TrendingSearch{}, ""},
        {"empty data", R"({"data":[]})", TrendingSearch{std::vector<std::string>{}}, ""},
        {"terms in order", R"({"data":["cats","","café"],"meta":{}})",
         TrendingSearch{std::vector<std::string>{"cats", "", "café"}}, ""},

        {"number among terms",
         R"({"data":["cats",3]})",
         {},
         "$.data[1]: expected a string, found a number"},
        {"null term", R"({"data":[null]})", {}, "$.data[0]: expected a string, found null"},
        {"data as text", R"({"data":"cats"})", {}, "$.data: expected an array, found a string"},
        {"top level string", R"("cats")", {}, "$: expected an object, found a string"},
    });
}

// The list follows the same optional rules as TrendingSearch, but each element must be an object
// whose name is a string. Other keys in a suggestion are ignored.
TEST(SearchSuggestion, TakesAnOptionalListOfNamedSuggestions) {
    servicetest::expectDecoding<SearchSuggestion>({
        {"empty object", "{}", SearchSuggestion{}, ""},
        {"null data", R"({"data":null})", SearchSuggestion{}, ""},
        {"empty data", R"({"data":[]})", SearchSuggestion{std::vector<Suggestion>{}}, ""},
        {"further keys ignored",
         R"({"data":[{"name":"cat","analytics_response_payload":"e=1"},{"name":"cats"}]})",
         SearchSuggestion{std::vector{Suggestion{"cat"}, Suggestion{"cats"}}}, ""},

        {"suggestion without name",
         R"({"data":[{"name":"cat"},{}]})",
         {},
         "$.data[1].name: required key is missing"},
        {"null suggestion", R"({"data":[null]})", {}, "$.data[0]: expected an object, found null"},
        {"suggestion as text",
         R"({"data":["cat"]})",
         {},
         "$.data[0]: expected an object, found a string"},
        {"boolean name",
         R"({"data":[{"name":false}]})",
         {},
         "$.data[0].name: expected a string, found a boolean"},
    });
}

TEST(ListRecords, KeyTablesAndEncoding) {
    using varnelo::codingKey;
    using varnelo::encodeJson;
    using varnelo::keyText;
    EXPECT_EQ(keyText<Category>(Category::CodingKeys::nameEncoded), "name_encoded");
    EXPECT_EQ(codingKey<Category>("name"), Category::CodingKeys::name);
    // codingKey matches only the JSON text, so the C++ field name "nameEncoded" is not found.
    EXPECT_EQ(codingKey<Category>("nameEncoded"), std::nullopt);
    EXPECT_EQ(keyText<TrendingSearch>(TrendingSearch::CodingKeys::data), "data");

    // data is required, so an empty CategoriesResult still writes it as [].
    EXPECT_EQ(encodeJson(CategoriesResult{}), R"({"data":[]})");
    EXPECT_EQ(encodeJson(CategoriesResult{{Category{"Cats", ""}}}),
              R"({"data":[{"name":"Cats","name_encoded":""}]})");
    // An absent optional field is left out rather than written as null.
    EXPECT_EQ(encodeJson(TrendingSearch{}), "{}");
    // A quote inside a name is written escaped as \".
    EXPECT_EQ(encodeJson(SearchSuggestion{std::vector{Suggestion{"a\"b"}}}),
              R"({"data":[{"name":"a\"b"}]})");
}
