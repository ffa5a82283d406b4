/*
 * Keeps the fonts of the main text pane and the note pane. Each pane has a built-in Song font and,
 * optionally, a chosen font, and the font shown is whichever applies, scaled by one zoom
 * percentage that both panes share. restore reads the chosen fonts and the zoom from the view
 * preferences and rejects bad descriptions, while store writes them back, with an empty string
 * meaning no chosen font. A chosen font is kept at its size for zoom 100, so later zoom changes
 * rescale it. An event filter on both viewports turns Ctrl+wheel into zoom steps.
 */
#include "workbench/panefonts.h"

#include "workbench/appearance.h"

#include <QEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace workbench {
namespace {

// Sizes a font read from the settings must lie within.
constexpr double kMinPointSize = 4;
constexpr double kMaxPointSize = 144;
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 200;
/// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

} // namespace

PaneFonts::PaneFonts(QTextEdit* mainText, QTextEdit* note, QObject* parent)
    : QObject(parent), m_main{mainText, SongFont(kMainTextPixels), {}, false},
      m_note{note, SongFont(kNotePixels), {}, false} {
    for (QTextEdit* edit : {mainText, note}) {
        edit->viewport()->installEventFilter(this);
    }
    show(m_main);
    show(m_note);
}

// Returns nullopt for an empty or overlong description, one that fails to parse or has no family,
// or a size outside the limits above, so such settings fall back to the built-in font.
std::optional<QFont> PaneFonts::FontFromDescription(const std::string& description) {
    if (description.empty() || description.size() > kMaxFontDescription) {
        return std::nullopt;
    }
    QFont font;
    if (!font.fromString(QString::fromStdString(description)) || font.family().isEmpty()) {
        return std::nullopt;
    }
    const bool pixels = font.pixelSize() > 0;
    // A positive pixelSize marks a pixel-sized font; otherwise the point size is checked, and the
    // negated range test also rejects a NaN size.
    if (pixels ? font.pixelSize() < kMinPixelSize || font.pixelSize() > kMaxPixelSize
               : !(font.pointSizeF() >= kMinPointSize && font.pointSizeF() <= kMaxPointSize)) {
        return std::nullopt;
    }
    return font;
}

void PaneFonts::restore(const ViewPreferences& preferences) {
    for (auto [pane, description] :
         {std::pair{&m_main, &preferences.textFont}, std::pair{&m_note, &preferences.noteFont}}) {
        const std::optional<QFont> font = FontFromDescription(*description);
        pane->isChosen = font.has_value();
        pane->chosen = font.value_or(QFont());
    }
    // Zoom from the settings is clamped like any other zoom before the fonts are shown.
    m_zoom = std::clamp(preferences.zoom, kMinZoom, kMaxZoom);
    show(m_main);
    show(m_note);
    emit zoomChanged(m_zoom);
}

void PaneFonts::store(ViewPreferences& preferences) const {
    preferences.textFont = m_main.isChosen ? m_main.chosen.toString().toStdString() : std::string();
    preferences.noteFont = m_note.isChosen ? m_note.chosen.toString().toStdString() : std::string();
    preferences.zoom = m_zoom;
}

void PaneFonts::setZoom(int zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom) {
        return;
    }
    m_zoom = zoom;
    show(m_main);
    show(m_note);
    emit zoomChanged(m_zoom);
}

QFont PaneFonts::scaled(const QFont& font) const {
    QFont result = font;
    if (font.pixelSize() > 0) {
        // For example, a 16 px font at zoom 150 gives lround(24.0) = 24 px, and the result is
        // never smaller than kMinPixelSize.
        result.setPixelSize(
            std::max(kMinPixelSize, int(std::lround(font.pixelSize() * m_zoom / 100.0))));
    } else {
        result.setPointSizeF(std::max(kMinPointSize, font.pointSizeF() * m_zoom / 100.0));
    }
    return result;
}

// Any edit that is not the note pane's maps to the main pane.
PaneFonts::Pane& PaneFonts::paneOf(const QTextEdit* edit) {
    return edit == m_note.edit ? m_note : m_main;
}

const PaneFonts::Pane& PaneFonts::paneOf(const QTextEdit* edit) const {
    return edit == m_note.edit ? m_note : m_main;
}

QFont PaneFonts::shownFont(const QTextEdit* pane) const {
    const Pane& p = paneOf(pane);
    return scaled(p.isChosen ? p.chosen : p.builtIn);
}

void PaneFonts::choose(QTextEdit* edit, const QFont& shown) {
    Pane& pane = paneOf(edit);
    // Kept as it would look at the default zoom, so that it looks as chosen
    // now and follows the zoom later.
    QFont font = shown;
    // This is the inverse of scaled(): 24 px shown at zoom 150 is stored as 16 px, so it reappears
    // as 24 px now and as 16 px at zoom 100.
    if (shown.pixelSize() > 0) {
        font.setPixelSize(
            std::max(kMinPixelSize, int(std::lround(shown.pixelSize() * 100.0 / m_zoom))));
    } else {
        font.setPointSizeF(std::max(kMinPointSize, shown.pointSizeF() * 100.0 / m_zoom));
    }
    pane.chosen = font;
    pane.isChosen = true;
    show(pane);
}

void PaneFonts::show(Pane& pane) const {
    const QFont font = scaled(pane.isChosen ? pane.chosen : pane.builtIn);
    pane.edit->setFont(font);
    pane.edit->document()->setDefaultFont(font);
}

bool PaneFonts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == m_main.edit->viewport() || watched == m_note.edit->viewport())) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Deltas build up across events, so two 60-unit events from a fine-grained wheel make
            // one 120 notch and one ZoomedIn step, and any remainder waits for the next event.
            m_wheelRest += wheel->angleDelta().y();
            int zoom = m_zoom;
            for (; m_wheelRest >= kWheelNotch; m_wheelRest -= kWheelNotch) {
                zoom = ZoomedIn(zoom);
            }
            for (; m_wheelRest <= -kWheelNotch; m_wheelRest += kWheelNotch) {
                zoom = ZoomedOut(zoom);
            }
            // setZoom changes nothing when the steps leave the zoom unchanged, for example below
            // one notch or at a limit.
            setZoom(zoom);
            wheel->accept();
            return true; // neither scrolled nor zoomed by the pane itself
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace workbench
