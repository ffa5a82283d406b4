// Splash, the splash the reader shows while it starts: the logo in a
// bevelled panel, without a border, centred on the desktop. A click on the
// picture closes it early.
#pragma once

#include "reader/pictures.h"

#include <QWidget>

namespace reader {

class Splash final : public QWidget {
    Q_OBJECT
public:
    explicit Splash(const QImage& logo, QWidget* parent = nullptr);

    /// Paints the splash at once (start-up lets no other events run).
    void paintNow();

private:
    void closeOnClick();

    PictureBox* m_logo = nullptr;
};

} // namespace reader
