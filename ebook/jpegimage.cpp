/*
 * Turns decoded JPEG pictures into QImages, reading the file first when given a path.
 */
#include "ebook/jpegimage.h"

#include "storage/errors.h"
#include "storage/fileio.h"

namespace ebook {

QImage ToQImage(const RgbPicture& picture) {
    if (picture.empty()) {
        return {};
    }
    // The view borrows picture's bytes with a stride of width * 3; copy() gives an image that
    // outlives picture.
    const QImage view(picture.pixels.data(), picture.width, picture.height, picture.width * 3,
                      QImage::Format_RGB888);
    return view.copy();
}

QImage JpegImage(std::span<const std::uint8_t> data) {
    return ToQImage(DecodeJpeg(data));
}

QImage LoadJpegImage(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> data = storage::ReadFileBytes(path);
    try {
        // Only decoding errors are rewrapped here with the file's name.
        return JpegImage(data);
    } catch (const storage::FormatError& error) {
        throw storage::FormatError("图片文件“" + storage::DisplayPath(path) + "”无法显示：" +
                                   error.what());
    }
}

} // namespace ebook
