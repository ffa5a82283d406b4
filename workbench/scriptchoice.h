// The script the window shows text in (the 显示 menu: 原文, 简体, 繁体) and how
// the choice is kept in the settings file (section SET), without Qt.
//
// The choice changes what is shown, never what is stored: the window
// converts titles, library names and the panes' texts on their way to the
// screen (workbench/shownscript.h) and always stores and writes the text it
// read.
#pragma once

#include "storage/inifile.h"
#include "storage/scriptconvert.h"

#include <optional>
#include <string>
#include <string_view>

namespace workbench {

enum class ScriptChoice {
    Original,    ///< 原文: as stored
    Simplified,  ///< 简体
    Traditional, ///< 繁体
};

/// SET key of the 显示 choice: "1" 简体, "2" 繁体; "0", no key or anything
/// else 原文.
inline constexpr const char* kScriptChoiceKey = "XianShi";

/// The choice a SET/XianShi value names (blanks around it ignored).
ScriptChoice ScriptChoiceFromSetting(std::string_view value);
/// The SET/XianShi value of `choice`.
std::string ScriptChoiceSetting(ScriptChoice choice);
/// The choice kept in the in-memory copy of the settings file.
ScriptChoice ReadScriptChoice(const storage::IniFile& settings);

/// The script texts are converted to under `choice`; none for 原文.
std::optional<storage::Script> TargetScript(ScriptChoice choice);

} // namespace workbench
