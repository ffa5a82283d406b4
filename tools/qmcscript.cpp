/*
 * Implements the search and convert commands. SearchCommand parses its options into a
 * SearchRequest, turns the UTF-8 term into trimmed UTF-16 by way of GB18030, and requires the
 * first category's catalog below the root. It then runs the workbench's full-text search and
 * prints one tab-separated line per hit. ConvertCommand refuses an output that is its input and
 * loads the library. It converts the title list, the descriptions of alternate items and the lines
 * of all items from the first pair on, then saves the copy and reports how many items changed.
 */
#include "tools/qmcscript.h"

#include "storage/catalog.h"
#include "storage/container.h"
#include "storage/fileio.h"
#include "storage/librarylayout.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"
#include "workbench/fulltextsearch.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <utility>

namespace qmc {
namespace {

constexpr std::string_view kSearchUsage =
    "用法：qmc search 搜索词 诗文集根文件夹 [--all] [--exact]";
// Like kSearchUsage, thrown whole as the message when the command line is malformed.
constexpr std::string_view kConvertUsage =
    "用法：qmc convert 库文件 输出文件 --to simplified|traditional";

// ASCII whitespace plus the ideographic space U+3000 used in Chinese text.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
           c == u'\u3000';
}

/// The term as the search box gives it: blanks around it removed.
std::u16string trimmed(std::u16string text) {
    // The end is trimmed first, and the start never passes the end, so an all-blank term comes out
    // empty, which SearchCommand rejects.
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1])) {
        --end;
    }
    std::size_t start = 0;
    while (start < end && isBlank(text[start])) {
        ++start;
    }
    return text.substr(start, end - start);
}

std::string display(const std::filesystem::path& path) {
    return storage::DisplayPath(path);
}

/// Converts `stored` in place; whether it changed.
bool convertText(std::string& stored, storage::Script to) {
    // The stored text is replaced only when conversion altered it; the result tells the caller
    // whether to count the item.
    std::string converted = storage::ConvertScriptGb18030(stored, to);
    if (converted == stored) {
        return false;
    }
    stored = std::move(converted);
    return true;
}

/// Converts every line of `item`. Its lines are replaced only when one
/// changes, so an item without Chinese keeps its stored form.
bool convertLines(storage::ContainerItem& item, storage::Script to) {
    // Works on a local list of lines, and SetList writes it back only when a line changed.
    storage::Lines lines = std::as_const(item).GetList();
    bool changed = false;
    for (std::string& line : lines) {
        // convertText comes before `||` so every line is converted; written the other way round,
        // short-circuiting would skip the lines after the first change.
        changed = convertText(line, to) || changed;
    }
    if (changed) {
        item.SetList(std::move(lines));
    }
    return changed;
}

} // namespace

int SearchCommand(const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    workbench::SearchRequest request;
    // Both scripts match alike by default; --exact turns that off.
    request.foldScripts = true;
    for (const std::string& arg : args) {
        if (arg == "--all") {
            request.scope = workbench::SearchScope::AllCategories;
        } else if (arg == "--exact") {
            request.foldScripts = false;
        } else if (arg.starts_with("--") || operands.size() == 2) {
            throw std::runtime_error(std::string(kSearchUsage));
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2) {
        throw std::runtime_error(std::string(kSearchUsage));
    }
    // The command-line term is UTF-8; it is encoded to GB18030 and decoded to the UTF-16 the
    // search takes, then trimmed. A term that is only an ideographic space comes out empty and is
    // rejected below.
    request.term = trimmed(storage::DecodeGb18030(storage::Utf8ToGb18030(operands[0])));
    request.collectionRoot = operands[1];
    if (request.term.empty()) {
        throw std::runtime_error("搜索词为空");
    }
    // The root counts as a collection only when the first category's catalog is a regular file;
    // the error_code overload turns an unreadable path into that same not-found message.
    const std::filesystem::path catalog = storage::CatalogPath(
        storage::CategoryFolder(request.collectionRoot, storage::kFirstCategory));
    std::error_code error;
    if (!std::filesystem::is_regular_file(catalog, error)) {
        throw std::runtime_error("“" + display(request.collectionRoot) + "”不是诗文集：找不到“" +
                                 display(catalog) + "”");
    }
    // Only a warning: the request keeps foldScripts set and the run goes ahead.
    if (request.foldScripts && !storage::ScriptSupportAvailable()) {
        // The search still runs, matching exactly.
        std::cerr << "qmc: " << storage::ScriptSupportError() << '\n';
    }
    // A damaged catalog or library is reported and skipped, as the window
    // does.
    workbench::SearchObserver observer;
    observer.libraryFailed = [](const std::string& message) {
        std::cerr << "qmc: " << message << '\n';
    };
    // A default-constructed stop_token never asks to stop, so the search always runs to the end.
    const workbench::SearchOutcome outcome =
        workbench::RunFullTextSearch(request, std::stop_token(), observer);
    for (std::size_t r = 0; r < outcome.hits.size(); ++r) {
        const workbench::SearchHit& hit = outcome.hits[r];
        // The results hold two items per hit and the title is the description of the first of each
        // pair: hit 3 reads item 6.
        const std::string& title = outcome.results.GetArrayItem(2 * r).Description;
        std::cout << hit.category << '\t' << hit.libraryName << '\t' << hit.entry << '\t'
                  << storage::Gb18030ToUtf8(title) << '\n';
    }
    std::cout.flush();
    // Flushing first lets a failed write, such as to a closed pipe, show in the stream state and
    // become an error.
    if (!std::cout) {
        throw std::runtime_error("无法写出搜索结果");
    }
    return 0;
}

int ConvertCommand(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::optional<storage::Script> to;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "--to" with no value after it falls to the starts_with("--") branch and gives the usage
        // text.
        if (arg == "--to" && i + 1 < args.size()) {
            const std::string& script = args[++i];
            if (script == "simplified") {
                to = storage::Script::Simplified;
            } else if (script == "traditional") {
                to = storage::Script::Traditional;
            } else {
                throw std::runtime_error(std::string(kConvertUsage));
            }
        } else if (arg.starts_with("--") || files.size() == 2) {
            throw std::runtime_error(std::string(kConvertUsage));
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2 || !to) {
        throw std::runtime_error(std::string(kConvertUsage));
    }
    const std::filesystem::path input = files[0];
    const std::filesystem::path output = files[1];
    // The same file: the same file on disk, or the same path once "." and
    // ".." and links are resolved (also when neither exists yet).
    std::error_code error;
    std::error_code inputError;
    std::error_code outputError;
    // weakly_canonical also works for paths that do not exist yet, and equivalent catches two
    // names for one file. If either canonicalisation fails, equivalent alone decides; with error
    // codes neither throws.
    const std::filesystem::path inputPath = std::filesystem::weakly_canonical(input, inputError);
    const std::filesystem::path outputPath = std::filesystem::weakly_canonical(output, outputError);
    if (std::filesystem::equivalent(input, output, error) ||
        (!inputError && !outputError && inputPath == outputPath)) {
        throw std::runtime_error("输出文件“" + display(output) + "”就是库文件本身，请另选文件名");
    }
    if (!storage::ScriptSupportAvailable()) {
        throw std::runtime_error(storage::ScriptSupportError());
    }
    storage::Container library;
    library.LoadFromFile(input);

    // The titles, texts and notes; the header and every description but the
    // titles stay as they are. A library of an older layout has no title
    // list: its preface and entries pair from item 1 on.
    const bool current = storage::FormatNumber(library) >= storage::kLibraryFormat;
    const std::size_t first = current ? storage::kPrefaceItem : 1;
    std::size_t changedItems = 0;
    // The title list is converted only when the library has an item at that index.
    if (current && library.GetCount() > storage::kTitleListItem) {
        changedItems += convertLines(library.GetArrayItem(storage::kTitleListItem), *to);
    }
    for (std::size_t v = first; v < library.GetCount(); ++v) {
        storage::ContainerItem& item = library.GetArrayItem(v);
        bool changed = false;
        // Only items at an even offset from first have their description converted; with first = 1
        // these are items 1, 3, 5…, while all items from first on have their lines converted.
        if ((v - first) % 2 == 0) {
            changed = convertText(item.Description, *to);
        }
        changed = convertLines(item, *to) || changed;
        // The bool adds 1 for a changed item and 0 otherwise.
        changedItems += changed;
    }
    library.SaveToFile(output);
    std::cout << "已写出“" << display(output) << "”：转换了 " << changedItems << " 项。\n";
    std::cout.flush();
    return 0;
}

} // namespace qmc
