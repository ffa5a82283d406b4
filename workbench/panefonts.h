// The fonts of the two text panes: for each the font chosen in 设置 (or the
// built-in one) and one text zoom that scales both. Ctrl+wheel over either
// pane zooms both; the window binds the zoom keys. What is kept in the
// settings file goes through ViewPreferences.
#pragma once

#include "workbench/viewpreferences.h"

#include <QFont>
#include <QObject>
#include <optional>
#include <string>

class QTextEdit;

namespace workbench {

class PaneFonts final : public QObject {
    Q_OBJECT
public:
    /// Shows the built-in fonts at the default zoom in `mainText` and `note`.
    PaneFonts(QTextEdit* mainText, QTextEdit* note, QObject* parent = nullptr);

    /// Applies the fonts and zoom of `preferences`; a font description that
    /// does not describe a usable font gives the built-in font.
    void restore(const ViewPreferences& preferences);
    /// The fonts chosen (empty descriptions for built-in ones) and the zoom.
    void store(ViewPreferences& preferences) const;

    int zoom() const { return m_zoom; }
    /// Sets the zoom (kept within kMinZoom … kMaxZoom) and shows both panes
    /// with it.
    void setZoom(int zoom);
    /// The font `pane` shows: its chosen font at the zoom.
    QFont shownFont(const QTextEdit* pane) const;
    /// The user chose `shown` for `pane` as it is to look at the present
    /// zoom.
    void choose(QTextEdit* pane, const QFont& shown);

    /// The font a description gives when it describes a usable font.
    static std::optional<QFont> FontFromDescription(const std::string& description);

signals:
    /// The zoom changed (by a key, the wheel or a restore).
    void zoomChanged(int zoom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pane {
        QTextEdit* edit;
        QFont builtIn;
        QFont chosen;
        bool isChosen = false;
    };
    Pane& paneOf(const QTextEdit* edit);
    const Pane& paneOf(const QTextEdit* edit) const;
    void show(Pane& pane) const;
    QFont scaled(const QFont& font) const;

    Pane m_main;
    Pane m_note;
    int m_zoom = kDefaultZoom;
    /// Wheel movement not yet worth a step (fine-grained wheels and pads).
    int m_wheelRest = 0;
};

} // namespace workbench
