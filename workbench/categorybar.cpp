/*
 * Builds the main window's top bar. The category buttons and the search button share one exclusive
 * QButtonGroup whose ids are the category numbers. The category buttons sit in a strip inside a
 * scroll area with its scroll bars turned off, and the search button sits outside it. Resize
 * events on the bar, the scroll area and its viewport bound the strip's width and place the
 * arrows; wheel events scroll the strip. The scroll bar's range and value signals show or hide the
 * arrows. relabel() reaches four buttons through pointers taken from the group once it is filled.
 */
#include "workbench/categorybar.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace workbench {
namespace {

// Sizes, in pixels.
constexpr int kBarHeight = 31;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 29;
constexpr int kBarGap = 10;    // between the button strip and the search button
// Equal to kButtonWidth, and the strip's layout has no spacing, so one arrow click or wheel notch
// scrolls by exactly one button.
constexpr int kStripStep = 72; // one category button
constexpr int kArrowWidth = 18;
/// The category buttons are numbered 1 to this.
constexpr int kCategoryButtons = 10;

// The group id is the category number, which button(), number() and check() look up. Because the
// group is exclusive, checking one button releases whichever was checked before.
QToolButton* makeCategoryButton(QWidget* parent, QButtonGroup* group, const char* name,
                                const QString& caption, int number) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCheckable(true);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group->addButton(button, number);
    return button;
}

// The arrows are children of the scroll area but not of any layout, so they float over the strip
// where syncArrows() puts them. Auto-repeat keeps them scrolling while held, and they start hidden
// until syncArrows() finds room to scroll.
QToolButton* makeArrow(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

} // namespace

CategoryBar::CategoryBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("categoryBar"));
    setFixedHeight(kBarHeight);
    setAttribute(Qt::WA_StyledBackground);
    auto* barLayout = new QHBoxLayout(this);
    // The top and bottom margins of 1 fit the 29-pixel buttons into the 31-pixel bar.
    barLayout->setContentsMargins(0, 1, 0, 1);
    barLayout->setSpacing(kBarGap);
    m_scroller = new QScrollArea(this);
    m_scroller->setObjectName(QStringLiteral("categoryScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip is stretched to the viewport while it is wider than the buttons need. When the
    // viewport is narrower, the scroll bar gets a range.
    m_scroller->setWidgetResizable(true);
    auto* strip = new QWidget(m_scroller);
    strip->setObjectName(QStringLiteral("ButtonStrip"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    struct Button {
        const char* name;
        const char* caption;
        int number;
    };
    // In the order of the strip.
    static constexpr Button kButtons[] = {
        {"poetryButton", "诗词库", 1},       {"classicsButton", "经典库", 2},
        {"collectionsButton", "合集库", 3},  {"extensionButton", "扩展库", 4},
        {"favouritesButton", "收藏库", 6},   {"literatureButton", "名著库", 8},
        {"educationButton", "教育库", 5},    {"foreignButton", "国外库", 7},
        {"inspirationButton", "励志库", 10}, {"userButton", "用户库", 9},
    };
    for (const Button& b : kButtons) {
        stripLayout->addWidget(
            makeCategoryButton(strip, m_group, b.name, QString::fromUtf8(b.caption), b.number));
    }
    // Keeps the buttons packed at the left when the strip is stretched wider than they need.
    stripLayout->addStretch(1);
    m_scroller->setWidget(strip);
    // The search button is in the same exclusive group with id 20, so pressing it releases the
    // category buttons. Since it is outside the scroll area, it never scrolls out of view.
    m_searchButton = makeCategoryButton(this, m_group, "searchButton", QStringLiteral("搜索"), 20);
    // Runs only after every button has joined the group. Otherwise button(9) would be null and no
    // button would start pressed.
    check(9);
    barLayout->addWidget(m_scroller, 1);
    barLayout->addWidget(m_searchButton);
    // This order (1 poetry, 4 extension, 9 user, 5 education) is the index order of relabel() and
    // relabelledCaptions().
    for (int i = 0; const int number : {1, 4, 9, 5}) {
        m_relabelled[i++] = static_cast<QToolButton*>(m_group->button(number));
    }
    // idClicked carries the group id, so listeners get the category number, or 20 for search.
    connect(m_group, &QButtonGroup::idClicked, this, &CategoryBar::categoryClicked);

    // Arrows at both ends of the strip when its buttons do not fit; the wheel
    // scrolls it.
    m_left = makeArrow(m_scroller, "StripLeft", Qt::LeftArrow);
    m_right = makeArrow(m_scroller, "StripRight", Qt::RightArrow);
    connect(m_left, &QToolButton::clicked, this, [this] { scrollStrip(-kStripStep); });
    connect(m_right, &QToolButton::clicked, this, [this] { scrollStrip(kStripStep); });
    QScrollBar* bar = m_scroller->horizontalScrollBar();
    // The range changes when the strip and the viewport change width relative to each other. The
    // value changes on every scroll. Either can change which ends still have room.
    connect(bar, &QScrollBar::rangeChanged, this, &CategoryBar::syncArrows);
    connect(bar, &QScrollBar::valueChanged, this, &CategoryBar::syncArrows);
    // Filters rather than resizeEvent: the strip's width is bounded before
    // the bar's layout handles the resize.
    installEventFilter(this);
    m_scroller->installEventFilter(this); // the arrows follow its own size
    // Wheel events reach the viewport rather than the scroll area, so the viewport needs its own
    // filter for scrolling by wheel.
    m_scroller->viewport()->installEventFilter(this);
}

QAbstractButton* CategoryBar::button(int number) const {
    return m_group->button(number);
}

int CategoryBar::number(QAbstractButton* button) const {
    return m_group->id(button);
}

void CategoryBar::check(int number) {
    if (QAbstractButton* pressed = button(number)) {
        pressed->setChecked(true);
    }
}

// Index i follows the m_relabelled order. An empty caption leaves that button's current text
// unchanged.
void CategoryBar::relabel(const std::array<std::string, 4>& captions) {
    for (std::size_t i = 0; i < captions.size(); ++i) {
        if (!captions[i].empty()) {
            m_relabelled[i]->setText(QString::fromStdString(captions[i]));
        }
    }
}

std::array<std::string, 4> CategoryBar::relabelledCaptions() const {
    std::array<std::string, 4> captions;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        captions[i] = m_relabelled[i]->text().toStdString();
    }
    return captions;
}

// The search button (20) is outside 1 to kCategoryButtons and never listed. A number without a
// button gives an empty string, so element n - 1 still belongs to category n.
std::vector<std::string> CategoryBar::categoryCaptions() const {
    std::vector<std::string> captions;
    for (int number = 1; number <= kCategoryButtons; ++number) {
        const QAbstractButton* b = button(number);
        captions.push_back(b != nullptr ? b->text().toStdString() : std::string());
    }
    return captions;
}

// One notch of a standard wheel is 120 in angleDelta, and a horizontal delta takes precedence. A
// notch down gives y = -120, so steps = -1 and the strip scrolls 72 pixels to the right. A delta
// under 120 divides to 0 and the event passes on unhandled. Returning true keeps a handled wheel
// event from the scroll area.
bool CategoryBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        fitStrip();
        syncArrows();
    } else if (event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        const int steps = (delta.x() != 0 ? delta.x() : delta.y()) / 120;
        if (steps != 0) {
            scrollStrip(-steps * kStripStep);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// For a 400-pixel bar: 400 - 72 (search button) - 10 (gap) = 318 pixels at most for the strip.
// std::max stops a bar narrower than 82 pixels from giving a negative maximum.
void CategoryBar::fitStrip() {
    // The bar's layout places the strip; its width is bounded here, before
    // the layout runs, so the window can still be made narrower.
    const int width = this->width() - m_searchButton->width() - kBarGap;
    m_scroller->setMaximumWidth(std::max(0, width));
}

// QScrollBar clamps the value to its range, so steps past either end stop there.
void CategoryBar::scrollStrip(int step) {
    QScrollBar* bar = m_scroller->horizontalScrollBar();
    bar->setValue(bar->value() + step);
}

// Returns while the arrows are not yet made. Each arrow covers one end of the scroll area's full
// height and is shown only while the strip can scroll that way. At value 0, the minimum, the left
// arrow is hidden. raise() keeps both arrows above the viewport that holds the strip.
void CategoryBar::syncArrows() {
    if (m_left == nullptr) {
        return;
    }
    const QScrollBar* bar = m_scroller->horizontalScrollBar();
    const int height = m_scroller->height();
    m_left->setGeometry(0, 0, kArrowWidth, height);
    m_right->setGeometry(m_scroller->width() - kArrowWidth, 0, kArrowWidth, height);
    m_left->setVisible(bar->value() > bar->minimum());
    m_right->setVisible(bar->value() < bar->maximum());
    m_left->raise();
    m_right->raise();
}

} // namespace workbench
