/*
 * Reads and writes the VIEW section with range checks on both sides. Reading replaces any
 * out-of-range width or zoom, or an overlong font text, by its default. Writing removes the key of
 * any value that is default or unusable, so a later read yields the same preferences.
 */
#include "workbench/viewpreferences.h"

#include "storage/errors.h"

#include <algorithm>

namespace workbench {
namespace {

constexpr const char* kTextFontKey = "TextFont";
constexpr const char* kNoteFontKey = "NoteFont";
constexpr const char* kZoomKey = "TextZoom";
constexpr const char* kLibraryColumnKey = "LibraryColumnWidth";
constexpr const char* kNotePanelKey = "NotePanelWidth";

int StoredWidth(const storage::IniFile& settings, const char* key) {
    const int width = settings.ReadInteger(kViewSection, key, 0);
    // Zero stands for the built-in width; a stored 30 or 5000 reads as 0.
    return width >= kMinStoredWidth && width <= kMaxStoredWidth ? width : 0;
}

std::string FontDescription(const storage::IniFile& settings, const char* key) {
    std::string text = settings.ReadString(kViewSection, key);
    return text.size() <= kMaxFontDescription ? text : std::string();
}

void WriteOrDelete(storage::IniFile& settings, const char* key, const std::string& value,
                   bool isDefault) {
    if (isDefault) {
        settings.DeleteKey(kViewSection, key);
        return;
    }
    try {
        settings.Write(kViewSection, key, value);
    } catch (const storage::Error&) {
        settings.DeleteKey(kViewSection, key); // would not read back as it is
    }
}

} // namespace

int ZoomedIn(int zoom) {
    // 295 zooms in to 300, and 55 zooms out to 50.
    return std::clamp(zoom + kZoomStep, kMinZoom, kMaxZoom);
}

int ZoomedOut(int zoom) {
    return std::clamp(zoom - kZoomStep, kMinZoom, kMaxZoom);
}

ViewPreferences ReadViewPreferences(const storage::IniFile& settings) {
    ViewPreferences p;
    p.textFont = FontDescription(settings, kTextFontKey);
    p.noteFont = FontDescription(settings, kNoteFontKey);
    // A missing key gives kDefaultZoom directly; a stored 20 or 400 also falls back to 100.
    const int zoom = settings.ReadInteger(kViewSection, kZoomKey, kDefaultZoom);
    p.zoom = zoom >= kMinZoom && zoom <= kMaxZoom ? zoom : kDefaultZoom;
    p.libraryColumnWidth = StoredWidth(settings, kLibraryColumnKey);
    p.notePanelWidth = StoredWidth(settings, kNotePanelKey);
    return p;
}

void WriteViewPreferences(storage::IniFile& settings, const ViewPreferences& p) {
    WriteOrDelete(settings, kTextFontKey, p.textFont,
                  p.textFont.empty() || p.textFont.size() > kMaxFontDescription);
    WriteOrDelete(settings, kNoteFontKey, p.noteFont,
                  p.noteFont.empty() || p.noteFont.size() > kMaxFontDescription);
    // Clamped before writing, so 350 is stored as 300, and a value that clamps to 100 removes the
    // key.
    const int zoom = std::clamp(p.zoom, kMinZoom, kMaxZoom);
    WriteOrDelete(settings, kZoomKey, std::to_string(zoom), zoom == kDefaultZoom);
    // Widths out of range, 0 among them, delete their keys; these read back as 0.
    const auto width = [](int w) { return w >= kMinStoredWidth && w <= kMaxStoredWidth; };
    WriteOrDelete(settings, kLibraryColumnKey, std::to_string(p.libraryColumnWidth),
                  !width(p.libraryColumnWidth));
    WriteOrDelete(settings, kNotePanelKey, std::to_string(p.notePanelWidth),
                  !width(p.notePanelWidth));
}

} // namespace workbench
