// BrowseSettings: what the workbench keeps of browsing between runs and the
// commands that change it. The place kept per category (the library and
// entry a category shows again when its button is clicked), the fonts and
// zoom of the text panes (放大文字, 缩小文字, 文字原大) and the widths of the
// library column and the note panel, read at start-up and written at exit.
#pragma once

#include "storage/inifile.h"
#include "workbench/categoryplaces.h"

#include <QObject>
#include <string>
#include <utility>
#include <vector>

namespace workbench {

class MainWindow;
struct MainWindowUi;
class PaneFonts;
class WorkbenchModel;

class BrowseSettings final : public QObject {
    Q_OBJECT
public:
    explicit BrowseSettings(MainWindow& window);

    PaneFonts& paneFonts() { return *m_paneFonts; }
    /// Start-up: the places per category, the fonts, zoom and widths.
    void restore(const storage::IniFile& settings);
    /// Exit: the same into the settings' copy.
    void store(storage::IniFile& settings);
    /// The category shown keeps the library and entry it shows now.
    void rememberPlace();
    /// The library row (-1: the first) and entry row (-1: the preface) at
    /// which category `number`, listing `names`, opens.
    std::pair<int, int> openingPlace(int number, const std::vector<std::string>& names) const;

private:
    /// Wide enough for a volume's name ("全唐诗·第001册") with the arrows.
    int defaultLibraryColumnWidth() const;
    void showZoom(int zoom);

    MainWindow& m_window;
    MainWindowUi& m_ui;
    WorkbenchModel& m_model;
    CategoryPlaces m_places;
    PaneFonts* m_paneFonts = nullptr;
};

} // namespace workbench
