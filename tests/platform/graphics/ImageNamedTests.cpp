/*
 * Tests graphics::Image::named, which loads a PNG by its bare name from a process-wide images
 * folder. The fixture points that folder at a fresh directory for each case before the test runs
 * and puts the earlier folder back afterwards. As a result, named() sees only the PNGs that the
 * test itself wrote with writePng. The cases check straight-alpha loading, that repeated and
 * concurrent lookups return one shared pointer, that an @2x file wins over the plain one, and
 * which names give null.
 */
#include "graphics/Image.h"
#include "support/TestSupport.h"

#include <cairo.h>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ImageNamedTest : public ::testing::Test {
protected:
    std::filesystem::path folder = testsupport::caseFolder() / "images";
    // Captured when the fixture is constructed, before SetUp changes the folder, so TearDown can
    // restore whatever the rest of the suite expects.
    std::filesystem::path previousFolder = graphics::Image::imagesFolder();

    void SetUp() override {
        std::filesystem::create_directories(folder);
        graphics::Image::setImagesFolder(folder);
    }
    void TearDown() override { graphics::Image::setImagesFolder(previousFolder); }

    // A width × height PNG of one straight-alpha colour.
    void writePng(const std::string& file, int width, int height, double red, double alpha) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* context = cairo_create(surface);
        // SOURCE replaces the surface's contents instead of blending onto them, so each pixel
        // holds exactly the requested colour and alpha.
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(context, red, 0, 0, alpha);
        cairo_paint(context);
        cairo_destroy(context);
        ASSERT_EQ(cairo_surface_write_to_png(surface, (folder / file).c_str()),
                  CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
    }
};

TEST_F(ImageNamedTest, LoadsAPngWithStraightAlphaAndSharesIt) {
    writePng("love.png", 4, 2, 1.0, 0.5);
    const auto image = graphics::Image::named("love");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->scale(), 1);
    const auto& pixels = image->rgba();
    // Red 1.0 at alpha 0.5 would read about 128 if named() kept premultiplied values, so 255 shows
    // the values come back straight.
    EXPECT_NEAR(pixels[0], 255, 1) << "red is not premultiplied";
    EXPECT_EQ(pixels[1], 0);
    EXPECT_NEAR(pixels[3], 128, 1);
    EXPECT_EQ(graphics::Image::named("love"), image);
}

TEST_F(ImageNamedTest, PrefersTheLargestScale) {
    writePng("search.png", 10, 10, 1, 1);
    writePng("search@2x.png", 20, 20, 1, 1);
    const auto image = graphics::Image::named("search");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 2);
    // A 20×20 file at scale 2 measures 10×10 points, the same as the plain file at scale 1.
    EXPECT_EQ(image->size(), (graphics::Size{10, 10}));
}

TEST_F(ImageNamedTest, MissingUnreadableOrOddNamesGiveNothing) {
    std::ofstream(folder / "broken.png") << "not a png";
    writePng("inside.png", 1, 1, 1, 1);
    std::filesystem::create_directories(folder / "sub");
    writePng("sub/nested.png", 1, 1, 1, 1);
    for (const char* name : {"missing", "broken", "", "sub/nested", "../images/inside", ".png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(graphics::Image::named(name), nullptr);
    }
}

TEST_F(ImageNamedTest, ThreadsAskingAtOnceShareOneImage) {
    writePng("loved.png", 8, 8, 1, 1);
    std::vector<std::shared_ptr<const graphics::Image>> seen(8);
    std::vector<std::thread> threads;
    for (size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&seen, index] { seen[index] = graphics::Image::named("loved"); });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (const auto& image : seen)
        EXPECT_EQ(image, seen[0]);
}

TEST(ImageNamed, LooksInTheRepositoryResourcesByDefault) {
    EXPECT_EQ(graphics::Image::imagesFolder().filename(), "images");
    EXPECT_EQ(graphics::Image::imagesFolder().parent_path().filename(), "resources");
}

} // namespace
