/*
 * Checks a loading request's data-request bookkeeping and its optional content-information
 * request, each request made from a URL, a flag asking for content information, an offset and a
 * length.
 */
#include "media/LoadingRequest.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using media::LoadingRequest;

TEST(LoadingRequest, AnswersMoveTheCurrentOffsetWithinTheRequestedRange) {
    struct Case {
        const char* name;
        std::vector<size_t> answers; // sizes of successive respond() calls
        bool finishFirst;
        int64_t expectedOffset;
    };
    // With offset 100 and length 10, answers of 6 and 9 would reach 115 but the current offset
    // stops at 110, and after finishLoading answers leave it at 100.
    const Case cases[] = {
        {"nothing yet", {}, false, 100},         {"in pieces", {3, 4}, false, 107},
        {"exactly the range", {10}, false, 110}, {"more than the range", {6, 9}, false, 110},
        {"after finishing", {5}, true, 100},
    };
    // 32 bytes cover the largest single answer of 10.
    const std::vector<uint8_t> bytes(32, 7);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto request = LoadingRequest::make("clips://a/b.mp4", false, 100, 10);
        if (testCase.finishFirst)
            request->finishLoading();
        for (auto size : testCase.answers)
            request->dataRequest()->respond({bytes.data(), size});
        // Requested offset and length stay as made, whatever was answered.
        EXPECT_EQ(request->dataRequest()->requestedOffset(), 100);
        EXPECT_EQ(request->dataRequest()->requestedLength(), 10);
        EXPECT_EQ(request->dataRequest()->currentOffset(), testCase.expectedOffset);
    }
}

TEST(LoadingRequest, CarriesContentInformationOnlyWhenAskedFor) {
    EXPECT_EQ(LoadingRequest::make("clips://a", false, 0, 2)->contentInformationRequest(), nullptr);

    auto request = LoadingRequest::make("clips://a", true, 0, 2);
    auto* information = request->contentInformationRequest();
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(information->contentLength(), -1) << "unknown until the delegate says";
    information->setContentType("video/mp4");
    information->setContentLength(4096);
    information->setByteRangeAccessSupported(true);
    EXPECT_EQ(information->contentType(), "video/mp4");
    EXPECT_EQ(information->contentLength(), 4096);
    EXPECT_TRUE(information->isByteRangeAccessSupported());
}

} // namespace
