// qmc epub (qmcepub.h).
#include "tools/qmcepub.h"

#include "ebook/ebookexport.h"
#include "ebook/epub.h"
#include "storage/casepath.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/scriptconvert.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace qmc {

namespace {

// Thrown as the whole error message for any malformed command line; it lists the options
// EpubCommand accepts.
constexpr std::string_view kEpubUsage =
    "用法：qmc epub 库文件 输出文件 [--title 标题] [--author 作者] [--vertical] "
    "[--script original|simplified|traditional] [--template 界面文件夹] [--force]";

/// A cover picture larger than this is not read (a template's picture is a
/// few kilobytes; the decoder bounds the pixels besides).
constexpr std::uintmax_t kMaxCoverBytes = 16u << 20;

// Declared noreturn so parseScript may end on this call without returning a value; the caller's
// handler prints the usage text as the one-line message.
[[noreturn]] void usage() {
    throw std::runtime_error(std::string(kEpubUsage));
}

// Accepts only names BookScriptNamed recognises; any other value, such as "--script japanese",
// ends the command with the usage text and no message of its own.
ebook::EpubScript parseScript(std::string_view name) {
    if (const std::optional<ebook::BookScript> script = ebook::BookScriptNamed(name)) {
        return *script;
    }
    usage();
}

/// The template's picture, or nothing (with a note) when it cannot be read.
std::vector<std::uint8_t> templatePicture(const std::filesystem::path& folder) {
    const std::filesystem::path picture = storage::ResolvePath(folder, ebook::kFramePicture);
    std::error_code ec;
    // The error_code overload reports a missing or unreadable picture through ec instead of
    // throwing. A file over kMaxCoverBytes (16 << 20 = 16,777,216 bytes) is not read, and ends up
    // at the same note.
    const std::uintmax_t size = std::filesystem::file_size(picture, ec);
    if (!ec && size <= kMaxCoverBytes) {
        try {
            return storage::ReadFileBytes(picture);
        } catch (const std::exception&) {
            // Reported below like a missing picture.
        }
    }
    // Only a note on standard error, and the command carries on; the empty vector returned leaves
    // coverJpeg empty, the case this note calls a plain cover.
    std::cerr << "qmc: 提示：无法读取界面图片“" << storage::DisplayPath(picture)
              << "”，封面用素色图片\n";
    return {};
}

} // namespace

int EpubCommand(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::optional<std::string> title;
    ebook::EpubOptions options;
    std::filesystem::path templateFolder;
    bool force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last, such as a trailing "--title", fails its
        // branch, falls to the starts_with("--") test and gives the usage text.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--title" && hasValue) {
            title = args[++i];
        } else if (arg == "--author" && hasValue) {
            options.author = args[++i];
        } else if (arg == "--vertical") {
            options.layout = ebook::EpubLayout::Vertical;
        } else if (arg == "--script" && hasValue) {
            options.script = parseScript(args[++i]);
        } else if (arg == "--template" && hasValue) {
            templateFolder = args[++i];
        } else if (arg == "--force") {
            force = true;
        } else if (arg.starts_with("--") || files.size() == 2) {
            usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2 || files[1].empty()) {
        usage();
    }
    // Checked before the library is loaded, so a missing conversion facility fails before any file
    // work.
    if (options.script != ebook::EpubScript::Original && !storage::ScriptSupportAvailable()) {
        throw std::runtime_error(storage::ScriptSupportError());
    }
    const std::filesystem::path libraryFile = files[0];
    const std::filesystem::path output = files[1];
    // symlink_status, not status, so a link at the output path counts as existing even when its
    // target is gone.
    if (!force &&
        std::filesystem::symlink_status(output).type() != std::filesystem::file_type::not_found) {
        throw std::runtime_error("文件“" + storage::DisplayPath(output) +
                                 "”已经存在，请另选文件名，或加 --force 替换");
    }
    storage::Container library;
    library.LoadFromFile(libraryFile);
    // Brings the loaded library to the current layout before the export reads it.
    storage::UpgradeLayout(library);

    // Without --title, the library's file name minus its extension: "唐诗.lib" gives "唐诗".
    options.title = title ? *title : storage::DisplayPath(libraryFile.stem());
    // The library file's modification time, moved from the file clock to the system clock and then
    // cut to whole seconds since the epoch.
    const auto modified =
        std::chrono::file_clock::to_sys(std::filesystem::last_write_time(libraryFile));
    options.modified =
        std::chrono::duration_cast<std::chrono::seconds>(modified.time_since_epoch()).count();
    if (!templateFolder.empty()) {
        options.coverJpeg = templatePicture(templateFolder);
    }
    // A false result is reported with the same existing-file message as the check above.
    if (!ebook::ExportEpub(library, options, output, force)) {
        throw std::runtime_error("文件“" + storage::DisplayPath(output) +
                                 "”已经存在，请另选文件名，或加 --force 替换");
    }
    // The count is EntryCount plus one: a library with 12 entries prints "共 13 章".
    std::cout << "已写出 EPUB“" << storage::DisplayPath(output) << "”：共 "
              << storage::EntryCount(library) + 1 << " 章。\n";
    std::cout.flush();
    return 0;
}

} // namespace qmc
