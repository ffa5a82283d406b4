/*
 * Maps settings keys to start-up values, and writes the reading position and window size back at
 * exit. Each read passes a default, so a missing key gives the default value. WriteExitSettings
 * writes only the groups its ExitState flags allow; the other stored keys keep their values.
 */
#include "workbench/startupsettings.h"

#include <string>

namespace workbench {

Skin SkinFromKey(int jm) {
    switch (jm) {
    case 1:
        return Skin::HuiHuang;
    case 2:
        return Skin::DanYa;
    case 3:
        return Skin::GuangHui;
    default:
        return Skin::HanFeng;
    }
}

WindowSize DefaultWindowSize(int workAreaWidth) {
    // Dividing before multiplying keeps whole pixels: 1920 / 9 = 213, × 8 = 1704; 1704 / 16 = 106,
    // × 10 = 1060.
    const int width = (workAreaWidth / 9) * 8;
    return {width, (width / 16) * 10};
}

StartupSettings ReadStartupSettings(const storage::IniFile& settings, WindowSize computedSize) {
    StartupSettings s;
    s.skin = SkinFromKey(settings.ReadInteger(kSetSection, "JM", 0));
    s.size.width = settings.ReadInteger(kSetSection, "W", computedSize.width);
    s.size.height = settings.ReadInteger(kSetSection, "H", computedSize.height);
    ReadingPosition& p = s.position;
    p.category = settings.ReadInteger(kSetSection, "QMname", 0);
    p.library = settings.ReadInteger(kSetSection, "QMni", -1);
    p.entry = settings.ReadInteger(kSetSection, "QMli", -1);
    p.caret = settings.ReadInteger(kSetSection, "QMpos", -1);
    // The selection length is read only when a caret was stored; without one it is 0, even if the
    // key is present.
    p.selectionLength = p.caret != -1 ? settings.ReadInteger(kSetSection, "QMposLen", 0) : 0;
    s.readWrite = settings.ReadString(kSetSection, "ZhiDu") == "1";
    // Only a value that trims to "0" turns it off, so an empty or missing value leaves it on.
    s.foldScripts = storage::TrimBlanks(settings.ReadString(kSetSection, kFoldScriptsKey)) != "0";
    s.caption = settings.ReadString(kTagSection, "Caption");
    for (std::size_t i = 0; i < s.buttonCaptions.size(); ++i) {
        // TAG keys count from 1, so slot 0 reads key "1".
        s.buttonCaptions[i] = settings.ReadString(kTagSection, std::to_string(i + 1));
    }
    return s;
}

void WriteExitSettings(storage::IniFile& settings, const ExitState& state) {
    // In the search view the position is not written, so the last category's position stays for
    // the next start.
    if (state.categoryShown) {
        const ReadingPosition& p = state.position;
        settings.Write(kSetSection, "QMname", std::to_string(p.category));
        settings.Write(kSetSection, "QMni", std::to_string(p.library));
        settings.Write(kSetSection, "QMli", std::to_string(p.entry));
        settings.Write(kSetSection, "QMpos", std::to_string(p.caret));
        settings.Write(kSetSection, "QMposLen", std::to_string(p.selectionLength));
    }
    if (state.sizeWritable) {
        settings.Write(kSetSection, "W", std::to_string(state.size.width));
        settings.Write(kSetSection, "H", std::to_string(state.size.height));
    }
}

} // namespace workbench
