// The place the reader left in each category: the library and the entry
// shown last in it, so that a click on the category's button returns there.
// Kept in the settings file, section PLACE (docs/formats.md): LibraryN holds
// the library's name and EntryN the entry's row for category N. Plain C++
// over storage::IniFile.
#pragma once

#include "storage/inifile.h"

#include <map>
#include <string>
#include <vector>

namespace workbench {

inline constexpr const char* kPlaceSection = "PLACE";

struct CategoryPlace {
    /// The library's name as the catalog lists it.
    std::string library;
    /// The entry's row in the library; -1: its preface.
    int entry = -1;
    friend bool operator==(const CategoryPlace&, const CategoryPlace&) = default;
};

class CategoryPlaces {
public:
    /// Category `category` (1 to 19; others are ignored) was left at `place`.
    void Remember(int category, CategoryPlace place);
    /// The place of `category`, or null when none is known.
    const CategoryPlace* Find(int category) const;

    /// The places the settings hold. A missing or empty library name gives
    /// no place; an entry that is not a number from -1 up gives -1.
    static CategoryPlaces Read(const storage::IniFile& settings);
    /// Writes every place into the settings' copy; a name that the settings
    /// file cannot hold unchanged is left out (its key removed).
    void Write(storage::IniFile& settings) const;

private:
    std::map<int, CategoryPlace> m_places;
};

/// The row of `place`'s library among `names` (the libraries the category
/// lists), or -1 when there is no place or its library is no longer listed.
/// Names from the settings file are only ever used through this match.
int PlaceLibraryRow(const CategoryPlace* place, const std::vector<std::string>& names);

} // namespace workbench
