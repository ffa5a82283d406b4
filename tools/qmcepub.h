// qmc epub LIBRARY OUT [--title T] [--author A] [--vertical]
//                      [--script original|simplified|traditional]
//                      [--template DIR] [--force]
//     the EPUB 3 book of a library file (ebook/epub.h): horizontal or, with
//     --vertical, classical vertical layout; the text as stored or converted;
//     the template's picture (DIR/1.jpg) as the cover, else a plain one. The
//     title defaults to the library's file name without its extension. An
//     existing OUT is replaced only with --force, and then in one step.
//
// Throws std::runtime_error with a one-line message for the user.
#pragma once

#include <string>
#include <vector>

namespace qmc {

/// `args` are the arguments after "epub". Returns the exit status.
int EpubCommand(const std::vector<std::string>& args);

} // namespace qmc
