// What start-up reads from the settings file and what exit writes into it
// (section SET: skin, window size, reading position, mode, search across
// traditional and simplified forms; section TAG: the
// captions an installer may set). Plain C++ over storage::IniFile.
#pragma once

#include "storage/inifile.h"

#include <array>
#include <string>

namespace workbench {

inline constexpr const char* kSetSection = "SET";
inline constexpr const char* kTagSection = "TAG";
/// SET key of 繁简通搜: "0" off; "1", or no key at all, on.
inline constexpr const char* kFoldScriptsKey = "FanJianTongSou";

/// The four skins of the 界面 menu, in menu order; 汉风 is the start-up skin.
enum class Skin { HanFeng, HuiHuang, DanYa, GuangHui };

/// The skin a SET/JM value names: 1 辉煌, 2 淡雅, 3 光辉, anything else 汉风.
Skin SkinFromKey(int jm);

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

/// The window size of a first start: eight ninths of the work area's width
/// and ten sixteenths of that, each in whole pixels (1920 gives 1704 × 1060).
WindowSize DefaultWindowSize(int workAreaWidth);

/// Where the user was reading: category number, library row, entry row,
/// caret and selection length in the main text (-1: none).
struct ReadingPosition {
    int category = 0;
    int library = -1;
    int entry = -1;
    int caret = -1;
    int selectionLength = 0;
    friend bool operator==(const ReadingPosition&, const ReadingPosition&) = default;
};

struct StartupSettings {
    Skin skin = Skin::HanFeng;
    WindowSize size;
    ReadingPosition position;
    /// SET/ZhiDu is "1"; used only when the stored category is 1 to 19.
    bool readWrite = false;
    /// 繁简通搜: SET/FanJianTongSou is not "0" (older files have no key: on).
    bool foldScripts = true;
    /// TAG/Caption: application title and window caption when not empty.
    std::string caption;
    /// TAG/1 … TAG/4: captions of the buttons of categories 1, 4, 9 and 5.
    std::array<std::string, 4> buttonCaptions;
};

/// Reads the start-up values from the in-memory copy of the settings file;
/// every missing or non-numeric value gives its default (the window size
/// defaults to `computedSize`).
StartupSettings ReadStartupSettings(const storage::IniFile& settings, WindowSize computedSize);

/// What exit records.
struct ExitState {
    /// The current category is 1 to 19 (not the search view): the reading
    /// position is written; otherwise the stored one stays.
    bool categoryShown = false;
    ReadingPosition position;
    /// The window is lower than the screen minus 30 pixels: the size is written.
    bool sizeWritable = false;
    WindowSize size;
};

/// Changes the reading-position and size keys of the in-memory copy.
void WriteExitSettings(storage::IniFile& settings, const ExitState& state);

} // namespace workbench
