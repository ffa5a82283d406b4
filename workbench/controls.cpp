/*
 * PageArrows keeps a bounded position stepped by two arrow buttons. A press steps once at once and
 * starts a repeating timer. Each timeout steps again and shortens the interval after the first,
 * and the release stops the timer and reports the final position. MarginPanel turns a left mouse
 * press into clicked().
 */
#include "workbench/controls.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

namespace workbench {
namespace {

constexpr int kFirstRepeatMs = 500;
constexpr int kRepeatMs = 100;

} // namespace

PageArrows::PageArrows(QWidget* parent)
    : QWidget(parent), m_left(new QToolButton(this)), m_right(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_left->setObjectName(QStringLiteral("PageLeft"));
    m_right->setObjectName(QStringLiteral("PageRight"));
    m_left->setArrowType(Qt::LeftArrow);
    m_right->setArrowType(Qt::RightArrow);
    for (QToolButton* arrow : {m_left, m_right}) {
        arrow->setAutoRaise(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(arrow);
    }
    m_repeat.setSingleShot(false);
    connect(&m_repeat, &QTimer::timeout, this, &PageArrows::repeat);
    connect(m_left, &QToolButton::pressed, this, [this] { press(-1); });
    connect(m_right, &QToolButton::pressed, this, [this] { press(+1); });
    connect(m_left, &QToolButton::released, this, &PageArrows::release);
    connect(m_right, &QToolButton::released, this, &PageArrows::release);
}

void PageArrows::setPosition(int position) {
    // Out-of-range values are dropped silently, so held repeats at an end do nothing. With maximum
    // 3 at position 3, the right arrow's 4 is rejected.
    if (position >= 0 && position <= m_maximum) {
        m_position = position;
    }
}

void PageArrows::setMaximum(int maximum) {
    m_maximum = maximum;
    // With maximum -1: min(position, -1) is -1 and max(0, -1) is 0, so position becomes 0. After
    // that, setPosition() rejects every value, since 0 <= -1 fails.
    m_position = std::max(0, std::min(m_position, maximum));
}

void PageArrows::press(int step) {
    m_step = step;
    // The first step happens on the press itself; the timer then waits 500 ms before the next.
    repeat();
    m_repeat.start(kFirstRepeatMs);
}

void PageArrows::repeat() {
    setPosition(m_position + m_step);
    // The first timeout arrives after 500 ms and switches the timer to 100 ms; later timeouts find
    // the interval already set.
    if (m_repeat.isActive() && m_repeat.interval() != kRepeatMs) {
        m_repeat.setInterval(kRepeatMs);
    }
}

void PageArrows::release() {
    m_repeat.stop();
    m_step = 0;
    // Emitted on every release, even when the position did not change.
    emit released(m_position);
}

void MarginPanel::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first; only the left button reports a click.
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
}

} // namespace workbench
