// JPEG files as Qt images, decoded by ebook/jpegcodec.h (libjpeg).
#pragma once

#include "ebook/jpegcodec.h"

#include <QImage>
#include <filesystem>
#include <span>

namespace ebook {

/// `picture` as a QImage (RGB888, a deep copy).
QImage ToQImage(const RgbPicture& picture);

/// The picture of the JPEG file image `data`. Throws storage::FormatError
/// when it is not a picture DecodeJpeg can read.
QImage JpegImage(std::span<const std::uint8_t> data);

/// The picture of the JPEG file at `path`. Throws storage::IoError when the
/// file cannot be read and storage::FormatError when it is no such picture;
/// both messages name the file.
QImage LoadJpegImage(const std::filesystem::path& path);

} // namespace ebook
