/*
 * Maps the SET/XianShi setting to a ScriptChoice and back, reads it from the settings copy and
 * gives the script to convert to. Settings that round-trip: "1" is Simplified and "2" is
 * Traditional.
 */
#include "workbench/scriptchoice.h"

#include "workbench/startupsettings.h"

namespace workbench {

ScriptChoice ScriptChoiceFromSetting(std::string_view value) {
    const std::string_view trimmed = storage::TrimBlanks(value);
    if (trimmed == "1") {
        return ScriptChoice::Simplified;
    }
    if (trimmed == "2") {
        return ScriptChoice::Traditional;
    }
    // Anything else, such as "0", an empty value or "01", is Original.
    return ScriptChoice::Original;
}

std::string ScriptChoiceSetting(ScriptChoice choice) {
    switch (choice) {
    case ScriptChoice::Simplified:
        return "1";
    case ScriptChoice::Traditional:
        return "2";
    case ScriptChoice::Original:
        break;
    }
    return "0";
}

ScriptChoice ReadScriptChoice(const storage::IniFile& settings) {
    return ScriptChoiceFromSetting(settings.ReadString(kSetSection, kScriptChoiceKey));
}

std::optional<storage::Script> TargetScript(ScriptChoice choice) {
    switch (choice) {
    case ScriptChoice::Simplified:
        return storage::Script::Simplified;
    case ScriptChoice::Traditional:
        return storage::Script::Traditional;
    case ScriptChoice::Original:
        break;
    }
    // Original converts nothing, so callers show the stored text as it is.
    return std::nullopt;
}

} // namespace workbench
