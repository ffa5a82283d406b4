// CategoryBar, the bar across the top of the main window: the ten category
// buttons in a horizontally scrolling strip with an arrow at either end while
// they do not all fit, and the search button at the right end. A click on a
// button is reported as categoryClicked with the button's category number.
#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QScrollArea;
class QToolButton;

namespace workbench {

class CategoryBar final : public QWidget {
    Q_OBJECT
public:
    explicit CategoryBar(QWidget* parent = nullptr);

    /// The button of category `number` (20: the search button), or null.
    QAbstractButton* button(int number) const;
    /// The category number of `button`, or -1 when it is none of the eleven.
    int number(QAbstractButton* button) const;
    /// Presses the button of category `number`; every other is released.
    void check(int number);
    /// Sets the captions of the four buttons the settings may rename (poetry,
    /// extension, user, education, in this order); an empty caption keeps
    /// the button's own.
    void relabel(const std::array<std::string, 4>& captions);
    /// The captions of the same four buttons, in the same order.
    std::array<std::string, 4> relabelledCaptions() const;
    /// The current captions of the ten category buttons by number: element
    /// n - 1 is the caption of the button of category n (UTF-8).
    std::vector<std::string> categoryCaptions() const;

    QScrollArea* scroller() const { return m_scroller; }

signals:
    /// A click on the button of category `number`.
    void categoryClicked(int number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Bounds the strip's width so the search button keeps its place.
    void fitStrip();
    /// Scrolls the buttons by `step` pixels (arrows and wheel).
    void scrollStrip(int step);
    void syncArrows();

    QScrollArea* m_scroller = nullptr;
    QButtonGroup* m_group = nullptr; // id = category number
    std::array<QToolButton*, 4> m_relabelled{};
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_left = nullptr;
    QToolButton* m_right = nullptr;
};

} // namespace workbench
