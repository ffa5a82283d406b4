// Bookmarks: named reading positions kept in the settings file. Section
// "SET" holds the count "c" and the names under "1" … "c" in menu order;
// every bookmark has a section of its own name with the five keys of a
// reading position (QMname, QMni, QMli, QMpos, QMposLen). Plain C++ over the
// in-memory copy of the settings file; the window loads and saves it.
#pragma once

#include "storage/inifile.h"
#include "workbench/startupsettings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workbench {

/// A longer name keeps this many bytes of its stored text, then "...".
inline constexpr std::size_t kBookmarkNameBytes = 50;
/// More bookmarks than this come from a damaged count, not from a user.
inline constexpr int kMaxBookmarks = 1000;

/// The name a (trimmed) answer of the naming prompt gives: the answer itself
/// when its stored text (GB18030) is at most 50 bytes long, otherwise its
/// first 50 bytes, cut at a character boundary, followed by "...".
std::string BookmarkName(std::string_view answer);

/// Whether `name` can be the name of a section of the settings file: not
/// empty, no "[" or "]", no line break.
bool IsUsableBookmarkName(std::string_view name);
/// `name` made usable: "[" and "]" left out, line breaks as blanks, trimmed.
std::string UsableBookmarkName(std::string_view name);

/// Whether a new bookmark may not take `name`: a section of that name exists
/// (in any letter case), or the name is one the settings file uses for other
/// purposes ("SET", "TAG") even while that section is missing.
bool BookmarkNameTaken(const storage::IniFile& settings, std::string_view name);

/// The bookmark names in menu order: keys "1" … "c" of "SET" (an absent key
/// gives an empty name); at most kMaxBookmarks.
std::vector<std::string> BookmarkNames(const storage::IniFile& settings);

/// Records bookmark `name` at `position`: its section with the five keys,
/// the name under the next number in "SET" and the new count.
void AddBookmark(storage::IniFile& settings, std::string_view name,
                 const ReadingPosition& position);

/// The position a bookmark leads to, or nothing when no section is named
/// `name`. Missing keys read as: category 0, library -1, entry -1, caret -1,
/// selection length 0.
std::optional<ReadingPosition> BookmarkPosition(const storage::IniFile& settings,
                                                std::string_view name);

/// Deletes the bookmarks of `rows` (the names listed, in order) whose
/// `selected` flag is set: each one's section, then the names of "SET" are
/// written anew from the rows that remain. With a count of 0 nothing
/// changes. Returns the remaining rows, or nothing when the file was left
/// unchanged. The sections "SET" and "TAG" are never erased, whatever a row
/// is called.
std::optional<std::vector<std::string>> DeleteBookmarks(storage::IniFile& settings,
                                                        const std::vector<std::string>& rows,
                                                        const std::vector<bool>& selected);

} // namespace workbench
