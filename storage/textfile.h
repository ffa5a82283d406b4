// Plain-text files: reading one, in whichever encoding it was written, as
// lines in stored form (GB18030), and writing stored lines as the program's
// text file (GB18030, CR LF after every line).
#pragma once

#include "storage/container.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace storage {

/// The bytes of a text file as stored text. A file in GB18030 (or GBK or
/// GB2312) is taken byte for byte; a file in UTF-8 or with a UTF-8 or UTF-16
/// byte-order mark is converted, so that its text reads the same.
std::string StoredTextOf(std::string_view bytes);

/// Reads the text file `path` (StoredTextOf) as lines, which end at CR LF, CR
/// or LF. Throws IoError, naming the file and the reason, when it cannot be
/// read.
Lines ReadTextFile(const std::filesystem::path& path);

/// Writes `lines` (stored form) to `path`, every line followed by CR LF,
/// replacing a file of that name atomically (WriteFileAtomically). Throws
/// IoError naming the file.
void WriteTextFile(const std::filesystem::path& path, const Lines& lines);

} // namespace storage
