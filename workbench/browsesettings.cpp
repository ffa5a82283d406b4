// The place kept per category, the panes' fonts and zoom and the column
// widths (see browsesettings.h).
#include "workbench/browsesettings.h"

#include "platform/qtstrings.h"
#include "storage/textcodec.h"
#include "workbench/controls.h"
#include "workbench/entryfilterbar.h"
#include "workbench/libraryselector.h"
#include "workbench/mainwindow.h"
#include "workbench/panefonts.h"
#include "workbench/searchpanel.h"
#include "workbench/searchview.h"
#include "workbench/viewpreferences.h"

#include <QAction>
#include <QComboBox>
#include <QListView>
#include <QSplitter>
#include <QTextEdit>
#include <algorithm>

namespace workbench {
namespace {

/// A volume's name the library column is made wide enough for by default.
const QString kWidestUsualName = QStringLiteral("全唐诗·第001册");
/// Room of the selector's frame and drop-down arrow, and the bar's margins.
constexpr int kSelectorChrome = 40;
constexpr int kBarMargins = 10;
/// The note panel's width before the user changes it.
constexpr int kDefaultNotePanelWidth = 160;

} // namespace

BrowseSettings::BrowseSettings(MainWindow& window)
    : QObject(&window), m_window(window), m_ui(window.ui()), m_model(window.model()) {
    m_paneFonts = new PaneFonts(m_ui.mainText, m_ui.noteText, this);
    const CommandRunner& commands = window.commands();
    commands.bind({m_ui.actionZoomIn},
                  [this] { m_paneFonts->setZoom(ZoomedIn(m_paneFonts->zoom())); });
    commands.bind({m_ui.actionZoomOut},
                  [this] { m_paneFonts->setZoom(ZoomedOut(m_paneFonts->zoom())); });
    commands.bind({m_ui.actionZoomReset}, [this] { m_paneFonts->setZoom(kDefaultZoom); });
    connect(m_paneFonts, &PaneFonts::zoomChanged, this, &BrowseSettings::showZoom);
}

// ---- Zoom ---------------------------------------------------------------------

void BrowseSettings::showZoom(int zoom) {
    // Not for the zoom restored at start-up.
    if (m_window.isVisible()) {
        m_window.showFeedback(QStringLiteral("文字大小：%1%").arg(zoom));
    }
}

// ---- Places -------------------------------------------------------------------

void BrowseSettings::rememberPlace() {
    const int category = m_model.currentCategory();
    if (!IsCategory(category) || m_ui.librarySelector->currentIndex() < 0) {
        return;
    }
    m_places.Remember(category, {SelectedLibraryName(m_ui.librarySelector).toStdString(),
                                 m_model.libraryLoaded() ? m_model.entryIndex() : -1});
}

std::pair<int, int> BrowseSettings::openingPlace(int number,
                                                 const std::vector<std::string>& names) const {
    const CategoryPlace* place = m_places.Find(number);
    const int row = PlaceLibraryRow(place, names);
    return {row, row >= 0 ? place->entry : -1};
}

// ---- Settings -----------------------------------------------------------------

int BrowseSettings::defaultLibraryColumnWidth() const {
    const int text = m_ui.librarySelector->fontMetrics().horizontalAdvance(kWidestUsualName);
    return text + kSelectorChrome + m_ui.pageArrows->sizeHint().width() + kBarMargins;
}

void BrowseSettings::restore(const storage::IniFile& settings) {
    m_places = CategoryPlaces::Read(settings);
    const ViewPreferences preferences = ReadViewPreferences(settings);
    m_paneFonts->restore(preferences);
    // Large sizes for the stretching panes; the splitters scale them to the
    // window and keep the fixed widths.
    const int column = preferences.libraryColumnWidth > 0 ? preferences.libraryColumnWidth
                                                          : defaultLibraryColumnWidth();
    const int note =
        preferences.notePanelWidth > 0 ? preferences.notePanelWidth : kDefaultNotePanelWidth;
    m_ui.columnSplitter->setSizes({column, 100000});
    m_ui.textSplitter->setSizes({100000, note});
}

void BrowseSettings::store(storage::IniFile& settings) {
    rememberPlace();
    m_places.Write(settings);
    ViewPreferences preferences;
    m_paneFonts->store(preferences);
    QList<int> column = m_ui.columnSplitter->sizes();
    const QList<int> text = m_ui.textSplitter->sizes();
    // The search view widens the column for its result rows only; the width
    // kept is the one the titles had.
    if (m_window.searchView().titleColumnWidth() > 0 && !column.isEmpty()) {
        column.first() = m_window.searchView().titleColumnWidth();
    }
    // A width left as it was is not kept, so a later default applies.
    if (!column.isEmpty() && column.first() != defaultLibraryColumnWidth()) {
        preferences.libraryColumnWidth = column.first();
    }
    if (text.size() > 1 && text.last() != kDefaultNotePanelWidth) {
        preferences.notePanelWidth = text.last();
    }
    WriteViewPreferences(settings, preferences);
}

} // namespace workbench
