// Writing e-book files safely: the intermediate container file is created
// exclusively (storage::CreateNewFile), and the e-book goes to a temporary file that is renamed
// into place only when complete, never over an existing file. See docs/formats.md, "E-book file".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace ebook {

/// Bytes copied between two calls of the `betweenBlocks` callback.
inline constexpr std::size_t kCopyBlockSize = 256 * 1024;

/// The intermediate container file of an export to `output`: `output` with
/// its extension replaced by ".ku", or with ".ku" added when it has none.
std::filesystem::path IntermediatePath(const std::filesystem::path& output);

/// Writes the e-book `output`: the bytes of the reader stub `stub` with the
/// offset field holding the stub's length S, followed by all bytes of
/// `containerFile`, which therefore start at S. The e-book is written under a
/// temporary name in the folder of `output`, flushed, made executable for
/// whoever may read it, and renamed to `output` only when complete; the
/// rename never replaces anything that is at `output` by then. On any failure
/// nothing of the e-book is left. `betweenBlocks`, when given, is called after
/// each block of at most kCopyBlockSize bytes written (of the stub and of the
/// container) and once more after the flush, before the rename. Throws storage::IoError when a
/// file cannot be read or written, and storage::FormatError for a stub
/// shorter than the offset field's end or longer than kMaxBookOffset.
void WriteEbookFile(const std::filesystem::path& stub, const std::filesystem::path& containerFile,
                    const std::filesystem::path& output,
                    const std::function<void()>& betweenBlocks = {});

} // namespace ebook
