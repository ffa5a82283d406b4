/*
 * Turns an export request into an e-book file on disk. ExportEbook checks the output path, builds
 * the book container in the caller's scratch container and saves it to an intermediate container
 * file. It then hands that file and the reader stub to WriteEbookFile, and removes the
 * intermediate file on every path once it has been written. TemplatesFolderFor picks where the
 * template folders are looked up, taking the first candidate that holds a subfolder. The helpers
 * in the anonymous namespaces serve these two: a one-retry wrapper, an existence test that does
 * not follow symbolic links, and a guard that empties the scratch container when ExportEbook
 * leaves.
 */
#include "ebook/ebookexport.h"

#include "ebook/ebookwriter.h"
#include "ebook/picturetext.h"
#include "storage/casepath.h"
#include "storage/errors.h"
#include "storage/fileio.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ebook {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(20);

/// Runs `step`; when it throws, waits a moment and runs it once more (a file
/// briefly held by another program, a scanner). The second error escapes.
template <class Step>
void withOneRetry(Step&& step) {
    // Only a std::exception from the first run is swallowed and retried; anything else escapes at
    // once.
    try {
        step();
        return;
    } catch (const std::exception&) {
    }
    std::this_thread::sleep_for(kRetryPause);
    step();
}

// symlink_status does not follow links, so a dangling symbolic link counts as something at the
// path; an error other than not-found gives type none, which also counts as something.
bool somethingAt(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

/// Clears a container at the end of its scope, whatever happens.
class ClearAtEnd {
public:
    explicit ClearAtEnd(storage::Container& list) : m_list(list) {}
    ClearAtEnd(const ClearAtEnd&) = delete;
    ClearAtEnd& operator=(const ClearAtEnd&) = delete;
    ~ClearAtEnd() { m_list.Clear(); }

private:
    storage::Container& m_list;
};

std::string pictureText(const std::filesystem::path& path) {
    return path.empty() ? std::string() : PictureTextOfFile(path);
}

} // namespace

namespace {

bool HoldsAFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that cannot be opened sets `error` and ends the loop at once, so it counts as
    // holding no folder; is_directory follows links, so a link to a folder counts.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::filesystem::path TemplatesFolderFor(const std::filesystem::path& root,
                                         const std::filesystem::path& programFolder,
                                         const std::filesystem::path& installedData) {
    const std::filesystem::path besideProgram =
        storage::ResolvePath(programFolder, kTemplatesFolder);
    std::vector<std::filesystem::path> candidates{storage::ResolvePath(root, kTemplatesFolder),
                                                  besideProgram};
    if (!installedData.empty()) {
        candidates.push_back(storage::ResolvePath(installedData, kTemplatesFolder));
    }
    for (const std::filesystem::path& candidate : candidates) {
        if (HoldsAFolder(candidate)) {
            return candidate;
        }
    }
    // No candidate holds a folder: the program folder's path is returned even when it is empty or
    // missing.
    return besideProgram;
}

ExportResult ExportEbook(const ExportRequest& request, storage::Container& scratch,
                         const std::function<void()>& letEventsRun) {
    if (request.output.empty()) {
        return {ExportOutcome::NoOutput, {}};
    }
    if (somethingAt(request.output)) {
        return {ExportOutcome::OutputExists, {}};
    }
    const std::filesystem::path intermediate = IntermediatePath(request.output);
    bool intermediateWritten = false;
    try {
        // Declared inside the try, the guard clears `scratch` before the catch runs, so a failed
        // export also leaves it empty.
        ClearAtEnd clear(scratch);
        scratch.Clear();
        BookSource book = request.book;
        book.framePictureText = pictureText(request.framePicture);
        book.backgroundPictureText = pictureText(request.backgroundPicture);
        BuildBookContainer(book, scratch, letEventsRun);

        const std::vector<std::uint8_t> bytes = scratch.SaveToMemory(letEventsRun);
        withOneRetry([&] { storage::CreateNewFile(intermediate, bytes); });
        // From here on an intermediate file made by this call exists, so the catch may remove it;
        // a failure before this leaves nothing to remove.
        intermediateWritten = true;

        std::error_code error;
        // An error from is_regular_file counts as no stub: the intermediate file is removed and
        // StubMissing is returned without going through the catch.
        if (!std::filesystem::is_regular_file(request.readerStub, error)) {
            ::unlink(intermediate.c_str());
            return {ExportOutcome::StubMissing, {}};
        }
        withOneRetry([&] {
            WriteEbookFile(request.readerStub, intermediate, request.output, letEventsRun);
        });
        ::unlink(intermediate.c_str());
        return {ExportOutcome::Written, {}};
    } catch (const std::exception& error) {
        if (intermediateWritten) {
            ::unlink(intermediate.c_str());
        }
        return {ExportOutcome::Failed, error.what()};
    }
}

} // namespace ebook
