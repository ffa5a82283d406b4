// qmc: the command-line face of the storage library.
//
//   qmc dump [--hex] FILE   print a container file (or an e-book's book) as JSON
//   qmc pack JSON OUT       write a container file from that JSON
//   qmc import-poetry DATASET ROOT
//                           build a new collection below ROOT from the
//                           chinese-poetry dataset (its package or dist folder)
//   qmc ebook LIBRARY OUT [--title T] [--message M] [--template DIR] [--stub FILE]
//             [--script original|simplified|traditional]
//                           write the e-book of a library file, as the
//                           workbench's export dialog does, its text as
//                           stored or converted
//   qmc search TERM ROOT [--all] [--exact]
//   qmc convert LIBRARY OUT --to simplified|traditional
//                           search across both scripts, convert a library
//                           (tools/qmcscript.h)
//   qmc epub LIBRARY OUT [--title T] [--author A] [--vertical]
//            [--script original|simplified|traditional] [--template DIR] [--force]
//                           write the EPUB 3 book of a library file
//                           (tools/qmcepub.h)
//
// Errors print one line on standard error and exit with status 1.
#include "ebook/ebookexport.h"
#include "platform/paths.h"
#include "storage/casepath.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/poetryimport.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"
#include "tools/qmcepub.h"
#include "tools/qmcjson.h"
#include "tools/qmcscript.h"
#include "workbench/datasetimport.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "用法：qmc dump [--hex] 文件 | qmc pack JSON文件 输出文件 | "
    "qmc import-poetry 数据集文件夹 诗文集根文件夹 | "
    "qmc ebook 库文件 电子书文件 [--title 标题] [--message 提示信息] [--template 界面文件夹] "
    "[--stub 阅读器程序] [--script original|simplified|traditional] | qmc search 搜索词 "
    "诗文集根文件夹 [--all] [--exact] | "
    "qmc convert 库文件 输出文件 --to simplified|traditional | "
    "qmc epub 库文件 输出文件 [--title 标题] [--author 作者] [--vertical] "
    "[--script original|simplified|traditional] [--template 界面文件夹] [--force]";

int dump(const std::vector<std::string>& args) {
    bool hex = false;
    std::string path;
    for (const std::string& arg : args) {
        if (arg == "--hex") {
            hex = true;
        } else if (path.empty()) {
            path = arg;
        } else {
            throw std::runtime_error(std::string(kUsage));
        }
    }
    if (path.empty()) {
        throw std::runtime_error(std::string(kUsage));
    }
    const std::vector<std::uint8_t> file = storage::ReadFileBytes(path);
    const storage::Container container = qmc::LoadContainerOrBook(file, path);
    if (!hex && !qmc::RoundTripsAsText(container)) {
        std::cerr << "qmc: 提示：“" << path
                  << "”中有不是有效 GB18030 的字节，文本形式无法原样还原，请用 --hex\n";
    }
    const auto form = hex ? qmc::TextForm::Hex : qmc::TextForm::Gb18030;
    std::cout << qmc::ContainerToJson(container, form).dump(1) << '\n';
    std::cout.flush();
    if (!std::cout) {
        throw std::runtime_error("无法写出 JSON");
    }
    return 0;
}

int pack(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        throw std::runtime_error(std::string(kUsage));
    }
    const std::vector<std::uint8_t> bytes = storage::ReadFileBytes(args[0]);
    qmc::Json json;
    try {
        json = qmc::Json::parse(bytes.begin(), bytes.end());
    } catch (const qmc::Json::exception& e) {
        throw std::runtime_error("“" + args[0] + "”不是有效的 JSON：" + e.what());
    }
    storage::Container container;
    try {
        container = qmc::ContainerFromJson(json);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("“" + args[0] + "”：" + e.what());
    }
    container.SaveToFile(args[1]);
    return 0;
}

int importPoetry(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        throw std::runtime_error(std::string(kUsage));
    }
    const poetryimport::ImportSummary summary = poetryimport::ImportPoetry(
        args[0], args[1], [](const std::string& line) { std::cerr << "qmc: " << line << '\n'; });
    // The new collection's first start opens 唐诗三百首 (unless it already
    // has a settings file); the collection is complete without it.
    try {
        workbench::SeedWelcomeSettings(args[1], summary.welcome);
    } catch (const storage::Error& e) {
        std::cerr << "qmc: 未能写入首次启动的阅读位置：" << e.what() << '\n';
    }
    std::cout << "导入完成：共 " << summary.libraries << " 个库，" << summary.entries
              << " 篇，写入“" << args[1] << "”。\n";
    std::cout.flush();
    return 0;
}

std::string display(const std::filesystem::path& path) {
    return storage::DisplayPath(path);
}

int makeEbook(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::optional<std::string> title;
    std::string message;
    std::filesystem::path templateFolder;
    std::filesystem::path stub = platform::ShippedFile(ebook::kReaderStub);
    ebook::BookScript script = ebook::BookScript::Original;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--title" && hasValue) {
            title = args[++i];
        } else if (arg == "--message" && hasValue) {
            message = args[++i];
        } else if (arg == "--template" && hasValue) {
            templateFolder = args[++i];
        } else if (arg == "--stub" && hasValue) {
            stub = args[++i];
        } else if (arg == "--script" && hasValue) {
            const std::optional<ebook::BookScript> named = ebook::BookScriptNamed(args[++i]);
            if (!named) {
                throw std::runtime_error(std::string(kUsage));
            }
            script = *named;
        } else if (arg.starts_with("--") || files.size() == 2) {
            throw std::runtime_error(std::string(kUsage));
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        throw std::runtime_error(std::string(kUsage));
    }
    if (script != ebook::BookScript::Original && !storage::ScriptSupportAvailable()) {
        throw std::runtime_error(storage::ScriptSupportError());
    }
    const std::filesystem::path libraryFile = files[0];
    storage::Container library;
    library.LoadFromFile(libraryFile);
    storage::UpgradeLayout(library);

    const std::string name = storage::Utf8ToGb18030(display(libraryFile.stem()));
    ebook::ExportRequest request;
    request.output = files[1];
    request.readerStub = stub;
    if (!templateFolder.empty()) {
        request.framePicture = storage::ResolvePath(templateFolder, ebook::kFramePicture);
        request.backgroundPicture = storage::ResolvePath(templateFolder, ebook::kBackgroundPicture);
    }
    request.book.title = title ? storage::Utf8ToGb18030(*title) : name;
    request.book.startMessage = storage::Utf8ToGb18030(message);
    request.book.libraryName = name;
    request.book.library = &library;
    request.book.entryCount = storage::EntryCount(library);
    request.book.script = script;

    storage::Container scratch;
    const ebook::ExportResult result = ebook::ExportEbook(request, scratch);
    switch (result.outcome) {
    case ebook::ExportOutcome::Written:
        std::cout << "已写出电子书“" << display(request.output) << "”：共 "
                  << request.book.entryCount + 1 << " 章。\n";
        return 0;
    case ebook::ExportOutcome::NoOutput:
        throw std::runtime_error(std::string(kUsage));
    case ebook::ExportOutcome::OutputExists:
        throw std::runtime_error("文件“" + display(request.output) + "”已经存在，请另选文件名");
    case ebook::ExportOutcome::StubMissing:
        throw std::runtime_error("阅读器程序“" + display(stub) + "”不存在，无法制作电子书");
    case ebook::ExportOutcome::Failed:
        break;
    }
    throw std::runtime_error(result.problem);
}

} // namespace

int main(int argc, char** argv) {
    // Under a file-size limit (ulimit -f) a write past it would kill the
    // program by SIGXFSZ, leaving no message; ignored, the write fails with
    // EFBIG and is reported like any write error (exit status 1).
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
        const std::string_view command = argc >= 2 ? argv[1] : "";
        if (command == "dump") {
            return dump(args);
        }
        if (command == "pack") {
            return pack(args);
        }
        if (command == "import-poetry") {
            return importPoetry(args);
        }
        if (command == "ebook") {
            return makeEbook(args);
        }
        if (command == "search") {
            return qmc::SearchCommand(args);
        }
        if (command == "convert") {
            return qmc::ConvertCommand(args);
        }
        if (command == "epub") {
            return qmc::EpubCommand(args);
        }
        throw std::runtime_error(std::string(kUsage));
    } catch (const std::bad_alloc&) {
        std::cerr << "qmc: 内存不足\n";
    } catch (const std::exception& e) {
        std::cerr << "qmc: " << e.what() << '\n';
    }
    return 1;
}
