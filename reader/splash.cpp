/*
 * Builds the start-up splash as a borderless window: the logo sits in a sunken frame inside a
 * raised frame, and the window is sized to that content and centred on the primary screen's
 * available area. Closing it, as a click on the logo does, hides the widget without deleting it,
 * so its owner still holds a valid object.
 */
#include "reader/splash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace reader {

Splash::Splash(const QImage& logo, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    auto* inner = new QFrame(panel);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    inner->setLineWidth(1);
    m_logo = new PictureBox(PictureBox::Fit::Centre, inner);
    m_logo->setObjectName(QStringLiteral("Logo"));
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->setPicture(logo);
    // Each of the three widgets gets a vertical layout: the window's margins are 0 and the two
    // frames' margins are 1 pixel.
    for (QWidget* box : std::initializer_list<QWidget*>{this, panel, inner}) {
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(box == this ? 0 : 1, box == this ? 0 : 1, box == this ? 0 : 1,
                                   box == this ? 0 : 1);
    }
    layout()->addWidget(panel);
    panel->layout()->addWidget(inner);
    inner->layout()->addWidget(m_logo);
    connect(m_logo, &PictureBox::clicked, this, &Splash::closeOnClick);
    // The size must be fitted to the content before centring, because alignedRect uses size().
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    }
}

void Splash::paintNow() {
    // repaint paints at once instead of queuing as update does, which matters because no event
    // loop runs during start-up.
    if (isVisible()) {
        repaint();
    }
}

void Splash::closeOnClick() {
    close();
}

} // namespace reader
