// How the workbench looks: the fonts of the window and the text panes, and
// the four skins of the 界面 menu, applied to the whole application in one
// place.
#pragma once

#include "workbench/startupsettings.h"

#include <QColor>
#include <QFont>

class QMainWindow;
class QTextEdit;

namespace workbench {

struct MainWindowUi;

/// The Song-style serif face for text ("宋体"), at `pixelSize`. The Simplified
/// Chinese family is named explicitly: under a non-Chinese locale the font
/// configuration would otherwise choose the Japanese variant and show
/// Japanese glyph shapes.
QFont SongFont(int pixelSize);
/// The face of the window's own texts (menus, buttons, lists).
QFont InterfaceFont();

/// Pixel heights of the two panes' fonts at the default zoom: a poem reads
/// comfortably in a pane about 1,100 pixels wide on a 1,080-pixel screen.
inline constexpr int kMainTextPixels = 22;
inline constexpr int kNotePixels = 16;

/// Sets the fonts of the window and its panes.
void ApplyFonts(QMainWindow* window, const MainWindowUi& ui);

/// Makes `skin` the look of the whole application: every window and dialog,
/// open or still to come, redraws with it. Also puts the Chinese dialog texts
/// in place (platform/dialogtexts.h).
void ApplySkinToApplication(Skin skin);

/// Applies `skin` to the application; `Panel1` of the main window is white
/// under 汉风 and takes the skin's button face otherwise.
void ApplySkin(QMainWindow* window, const MainWindowUi& ui, Skin skin);

/// The skin's button-face colour.
QColor ButtonFaceColour(Skin skin);
/// The colour behind the text panes under the skin.
QColor PaperColour(Skin skin);

/// Line spacing of a pane (percent of the font height); set again whenever
/// the pane receives a new text.
void ApplyLineSpacing(QTextEdit* pane, int percent);

} // namespace workbench
