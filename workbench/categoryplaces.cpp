/*
 * Keeps one place per category number in a map and moves the places to and from the PLACE section
 * of an IniFile under the keys LibraryN and EntryN. Remember() is the single gate: Read() passes
 * each stored pair through it. A place from the window and a place from the file therefore meet
 * the same rules: a category IsCategory accepts, a non-empty name, and an entry no lower than -1.
 * PlaceLibraryRow() turns a kept name back into a row only by exact match.
 */
#include "workbench/categoryplaces.h"

#include "storage/errors.h"
#include "workbench/workbenchmodel.h"

#include <algorithm>

namespace workbench {
namespace {

/// The highest category number a place is kept for (1 to 19 are categories).
constexpr int kLastCategory = 19;

std::string LibraryKey(int category) {
    return "Library" + std::to_string(category);
}

std::string EntryKey(int category) {
    return "Entry" + std::to_string(category);
}

} // namespace

void CategoryPlaces::Remember(int category, CategoryPlace place) {
    if (!IsCategory(category) || place.library.empty()) {
        return;
    }
    // An entry below -1 becomes -1, so -5 is kept as the preface.
    place.entry = std::max(place.entry, -1);
    m_places[category] = std::move(place);
}

const CategoryPlace* CategoryPlaces::Find(int category) const {
    const auto found = m_places.find(category);
    return found != m_places.end() ? &found->second : nullptr;
}

CategoryPlaces CategoryPlaces::Read(const storage::IniFile& settings) {
    CategoryPlaces places;
    // Only categories 1 to 19 are read; keys for any other number in the file are ignored.
    for (int category = 1; category <= kLastCategory; ++category) {
        const std::string library = settings.ReadString(kPlaceSection, LibraryKey(category));
        if (library.empty()) {
            continue;
        }
        const int entry = settings.ReadInteger(kPlaceSection, EntryKey(category), -1);
        places.Remember(category, {library, entry < -1 ? -1 : entry});
    }
    return places;
}

void CategoryPlaces::Write(storage::IniFile& settings) const {
    for (const auto& [category, place] : m_places) {
        try {
            // If either write throws storage::Error, both keys of that category are deleted so no
            // half-pair stays, and the loop continues with the next category.
            settings.Write(kPlaceSection, LibraryKey(category), place.library);
            settings.Write(kPlaceSection, EntryKey(category), std::to_string(place.entry));
        } catch (const storage::Error&) {
            // A name with blanks at its ends or a line break would not read
            // back as it is: the category starts at its first library.
            settings.DeleteKey(kPlaceSection, LibraryKey(category));
            settings.DeleteKey(kPlaceSection, EntryKey(category));
        }
    }
}

int PlaceLibraryRow(const CategoryPlace* place, const std::vector<std::string>& names) {
    if (place == nullptr) {
        return -1;
    }
    // Exact, case-sensitive match; if a name is listed twice, the first row is taken.
    const auto found = std::find(names.begin(), names.end(), place->library);
    return found != names.end() ? int(found - names.begin()) : -1;
}

} // namespace workbench
