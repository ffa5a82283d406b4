/*
 * Decodes JPEG file images into RgbPicture and encodes RgbPicture as JPEG through libjpeg, turning
 * libjpeg's errors into C++ exceptions. Each public function builds a libjpeg struct and an
 * ErrorManager on its own frame and routes libjpeg's error and warning hooks to errorExit and
 * outputMessage. It then calls a step function that arms the jump point with setjmp and runs the
 * library calls. A libjpeg error longjmps back into that step function, which returns a nonzero
 * code; the public function then destroys the struct and throws with the saved message.
 */
#include "ebook/jpegcodec.h"

#include "storage/errors.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>
#include <string>

namespace ebook {
namespace {

// libjpeg reports errors through error_exit, which must not return. It jumps
// back to the setjmp of the calling function (C frames in between hold no
// C++ objects); the message is kept for the exception thrown from there.
struct ErrorManager {
    // Must stay the first member: errorExit and countScans cast the jpeg_error_mgr pointer that
    // libjpeg holds back to the whole ErrorManager.
    jpeg_error_mgr base;
    // Armed by setjmp in decodeSteps or encodeSteps, and usable only while that function's frame
    // is live.
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void errorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->back, 1);
}

extern "C" void outputMessage(j_common_ptr) {
    // Warnings (a corrupt byte skipped) are not printed: the picture is shown
    // as far as libjpeg can read it.
}

extern "C" void countScans(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    // libjpeg calls this monitor repeatedly while decoding, and input_scan_number grows with each
    // scan of a progressive file, so the 257th scan ends decoding through the same jump a libjpeg
    // error takes.
    if (info->is_decompressor && info->input_scan_number > kMaxPictureScans) {
        std::snprintf(reinterpret_cast<ErrorManager*>(info->err)->message, JMSG_LENGTH_MAX,
                      "扫描次数超过 %d", kMaxPictureScans);
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1);
    }
}

void installErrorManager(ErrorManager& manager, j_common_ptr info) {
    info->err = jpeg_std_error(&manager.base);
    manager.base.error_exit = errorExit;
    manager.base.output_message = outputMessage;
    manager.message[0] = '\0';
}

/// The decoding steps that may jump back; the caller owns `info` and
/// `pixels`. Returns 0, or the value given to longjmp.
int decodeSteps(jpeg_decompress_struct& info, ErrorManager& manager,
                std::span<const std::uint8_t> data, RgbPicture& picture, bool& tooLarge) {
    // Returns 1 when errorExit or countScans jumps back; the caller then destroys info and throws
    // with manager.message.
    if (setjmp(manager.back) != 0) {
        return 1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Checked right after the header, before any buffer exists: 6000 by 6001 gives 36,006,000
    // pixels, over the 36,000,000 limit.
    const std::uint64_t pixels = std::uint64_t(info.image_width) * info.image_height;
    if (pixels == 0 || pixels > kMaxPicturePixels || info.jpeg_color_space == JCS_CMYK ||
        info.jpeg_color_space == JCS_YCCK) {
        // tooLarge is set only for the pixel limit; a zero-sized or CMYK/YCCK picture also returns
        // 2, but with it false.
        tooLarge = pixels > kMaxPicturePixels;
        return 2;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    // Sized before the first scan line: nothing with a destructor is created
    // between here and a possible jump back.
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height) * 3);
    while (info.output_scanline < info.output_height) {
        // Each scan line is written straight into its place: for width 100, row 10 begins at byte
        // 3000.
        JSAMPROW row = picture.pixels.data() +
                       std::size_t(info.output_scanline) * std::size_t(picture.width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return 0;
}

int encodeSteps(jpeg_compress_struct& info, ErrorManager& manager, const RgbPicture& picture,
                int quality, unsigned char*& buffer, unsigned long& size) {
    if (setjmp(manager.back) != 0) {
        return 1;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantization tables baseline-compatible at low qualities; optimize_coding
    // then adds a pass that builds Huffman tables for this picture.
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines takes non-const rows but only reads them.
        auto* row =
            const_cast<JSAMPROW>(picture.pixels.data() +
                                 std::size_t(info.next_scanline) * std::size_t(picture.width) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return 0;
}

} // namespace

RgbPicture DecodeJpeg(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        throw storage::FormatError("图片文件是空的");
    }
    jpeg_decompress_struct info{};
    ErrorManager manager{};
    installErrorManager(manager, reinterpret_cast<j_common_ptr>(&info));
    jpeg_progress_mgr limit{};
    limit.progress_monitor = countScans;
    info.progress = &limit;
    RgbPicture picture;
    bool tooLarge = false;
    const int result = decodeSteps(info, manager, data, picture, tooLarge);
    // Runs on every result, including after a jump, and releases the memory libjpeg holds for
    // info.
    jpeg_destroy_decompress(&info);
    if (result == 0) {
        return picture;
    }
    if (result == 2 && tooLarge) {
        throw storage::FormatError("图片过大，无法显示");
    }
    if (result == 2) {
        throw storage::FormatError("图片的颜色格式（CMYK）无法显示");
    }
    throw storage::FormatError(std::string("图片不是可以读取的 JPEG 图像：") + manager.message);
}

std::vector<std::uint8_t> EncodeJpeg(const RgbPicture& picture, int quality) {
    if (picture.empty() ||
        picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height) * 3) {
        throw std::invalid_argument("图片是空的或尺寸不符");
    }
    jpeg_compress_struct info{};
    ErrorManager manager{};
    installErrorManager(manager, reinterpret_cast<j_common_ptr>(&info));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int result = encodeSteps(info, manager, picture, quality, buffer, size);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> file;
    if (result == 0 && buffer != nullptr) {
        file.assign(buffer, buffer + size);
    }
    // Called on both paths, because jpeg_mem_dest may have allocated the buffer before an error;
    // on success the bytes were copied out first.
    std::free(buffer);
    if (result != 0) {
        throw storage::FormatError(std::string("无法写出 JPEG 图像：") + manager.message);
    }
    return file;
}

} // namespace ebook
