// JPEG pictures through libjpeg (the IJG API, here libjpeg-turbo): decoding
// the template and book pictures, encoding the templates the build paints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ebook {

/// Pictures above this many pixels are refused before anything is allocated.
inline constexpr std::uint64_t kMaxPicturePixels = 6000ull * 6000ull;
/// A progressive picture with more scans than this is refused (a crafted
/// file can otherwise make decoding take very long).
inline constexpr int kMaxPictureScans = 256;

/// An 8-bit RGB picture, rows top to bottom, no padding between rows.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; ///< width * height * 3 bytes

    bool empty() const { return width <= 0 || height <= 0; }
};

/// Decodes the JPEG file image `data` (grey or colour) into RGB. Throws
/// storage::FormatError, with libjpeg's reason, when `data` is not a JPEG
/// picture that can be read, is larger than kMaxPicturePixels or has more
/// than kMaxPictureScans scans. Never reads outside `data`.
RgbPicture DecodeJpeg(std::span<const std::uint8_t> data);

/// Encodes `picture` as a baseline JPEG file image of the given quality
/// (1 to 100). Throws std::invalid_argument for an empty or inconsistent
/// picture and storage::FormatError when libjpeg reports an error.
std::vector<std::uint8_t> EncodeJpeg(const RgbPicture& picture, int quality = 92);

} // namespace ebook
