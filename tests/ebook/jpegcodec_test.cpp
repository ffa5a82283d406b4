// JPEG decoding and encoding through libjpeg, and what it refuses.
#include "ebook/jpegcodec.h"
#include "storage/errors.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a width x height RGB picture, three bytes per pixel, row by row. Red stays at 200, green
// rises from 0 to 255 across and blue from 0 to 255 down. std::max(1, n - 1) keeps a one-pixel
// side from dividing by zero. For example, width 17 gives green 0, 127 and 255 at x = 0, 8 and 16.
ebook::RgbPicture gradient(int width, int height) {
    ebook::RgbPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(std::size_t(width * height * 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &p.pixels[std::size_t((y * width + x) * 3)];
            px[0] = std::uint8_t(200);
            px[1] = std::uint8_t(x * 255 / std::max(1, width - 1));
            px[2] = std::uint8_t(y * 255 / std::max(1, height - 1));
        }
    }
    return p;
}

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    // The sizes include a single pixel and sides that are not multiples of 8, so partial JPEG
    // blocks are encoded and cropped back.
    for (const auto& [w, h] : {std::pair{1, 1}, {17, 9}, {128, 24}, {8, 220}}) {
        const ebook::RgbPicture original = gradient(w, h);
        const Bytes file = ebook::EncodeJpeg(original, 95);
        ASSERT_GE(file.size(), 4u);
        // The file must begin with the JPEG start-of-image marker.
        EXPECT_EQ(file[0], 0xFF);
        EXPECT_EQ(file[1], 0xD8);
        const ebook::RgbPicture decoded = ebook::DecodeJpeg(file);
        ASSERT_EQ(decoded.width, w);
        ASSERT_EQ(decoded.height, h);
        ASSERT_EQ(decoded.pixels.size(), original.pixels.size());
        int worst = 0;
        for (std::size_t i = 0; i < original.pixels.size(); ++i) {
            // Keeps the largest difference of any single channel byte between the two pictures.
            worst = std::max(worst, std::abs(int(decoded.pixels[i]) - int(original.pixels[i])));
        }
        EXPECT_LE(worst, 24) << w << "x" << h; // lossy, but the same picture
    }
}

TEST(Jpeg, WhatIsNotAReadablePictureIsRefused) {
    const Bytes good = ebook::EncodeJpeg(gradient(16, 16));
    Bytes noMarker = good;
    noMarker[1] = 0x00;
    // A frame header claiming 65535 x 65535 pixels, refused before decoding.
    Bytes huge = good;
    // Finds the first baseline or progressive frame header; i + 8 < size keeps the four writes
    // below in range.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && (huge[i + 1] == 0xC0 || huge[i + 1] == 0xC2)) {
            // Counted from the marker's first byte, bytes 5 to 8 hold the big-endian height and
            // width, so all four at 0xFF claim 65535 each.
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    }
    const Bytes cases[] = {
        {},
        {0xFF},
        {0xFF, 0xD8},
        {'h', 'e', 'l', 'l', 'o'},
        noMarker,
        huge,
        Bytes(good.begin(), good.begin() + 20), // cut inside the headers
    };
    for (const Bytes& data : cases) {
        EXPECT_THROW(ebook::DecodeJpeg(data), storage::FormatError) << data.size();
    }
}

TEST(Jpeg, EncodingRefusesInconsistentPictures) {
    ebook::RgbPicture empty;
    EXPECT_THROW(ebook::EncodeJpeg(empty), std::invalid_argument);
    ebook::RgbPicture wrong = gradient(4, 4);
    // Leaves 47 bytes for a 4 x 4 picture that needs 48.
    wrong.pixels.pop_back();
    EXPECT_THROW(ebook::EncodeJpeg(wrong), std::invalid_argument);
}

} // namespace
