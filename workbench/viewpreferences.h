// The reader's view preferences kept in the settings file, section VIEW
// (docs/formats.md): the fonts chosen for the main text and the note, the
// text zoom and the widths of the library column and the note panel.
// Settings written before these keys existed, or holding values out of
// range, give the defaults. Plain C++ over storage::IniFile; the window turns
// the font descriptions into fonts and checks them again there.
#pragma once

#include "storage/inifile.h"

#include <string>

namespace workbench {

inline constexpr const char* kViewSection = "VIEW";

/// Text zoom in percent of the chosen (or built-in) font sizes.
inline constexpr int kDefaultZoom = 100;
inline constexpr int kMinZoom = 50;
inline constexpr int kMaxZoom = 300;
inline constexpr int kZoomStep = 10;
/// Widths a stored column width must lie within (pixels).
inline constexpr int kMinStoredWidth = 60;
inline constexpr int kMaxStoredWidth = 4000;
/// Longest font description kept.
inline constexpr std::size_t kMaxFontDescription = 200;

struct ViewPreferences {
    /// The main text's font as the toolkit describes it; empty: built-in.
    std::string textFont;
    /// The note's font; empty: built-in.
    std::string noteFont;
    int zoom = kDefaultZoom;
    /// Width of the library column; 0: the built-in width.
    int libraryColumnWidth = 0;
    /// Width of the note panel; 0: the built-in width.
    int notePanelWidth = 0;
    friend bool operator==(const ViewPreferences&, const ViewPreferences&) = default;
};

/// The zoom one step larger / smaller, kept within kMinZoom … kMaxZoom.
int ZoomedIn(int zoom);
int ZoomedOut(int zoom);

/// Reads the preferences; every missing or unusable value gives its default.
ViewPreferences ReadViewPreferences(const storage::IniFile& settings);
/// Writes them into the settings' copy; defaults remove their keys.
void WriteViewPreferences(storage::IniFile& settings, const ViewPreferences& preferences);

} // namespace workbench
