// ebooktemplates: paints the e-book templates the build ships.
//
//   ebooktemplates FOLDER   writes FOLDER/<template>/1.jpg (the frame) and
//                           FOLDER/<template>/2.jpg (the background)
//
// The frame picture is stretched over all four border strips of the reader
// (wide and low at the top and bottom, narrow and tall at the sides), so it
// is drawn as a band that reads well at any proportion: shading that is
// lightest in the middle and darkest at the rim in both directions, a fine
// silk weave, and concentric rules. The background is tiled edge to edge
// behind the text, so it is seamless: every stroke and the paper grain wrap
// around the tile's edges. Everything is drawn from fixed random streams, so
// every build paints the same pictures.
#include "ebook/jpegcodec.h"
#include "storage/fileio.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFrameSize = 128;
constexpr int kTileSize = 256;
constexpr int kQuality = 90;

struct FrameStyle {
    QColor rim;       ///< darkest, at the outer edge
    QColor middle;    ///< lightest, along the middle of the band
    QColor rule;      ///< the bright rules
    QColor innerRule; ///< the thin rule inside them
};

/// Smooth noise that wraps around a square of `size` pixels: values on a
/// lattice of `cells` x `cells` points, blended with a smooth curve.
class TileNoise {
public:
    TileNoise(int cells, std::mt19937& random) : m_cells(cells), m_values(cells * cells) {
        std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
        for (float& v : m_values) {
            v = unit(random);
        }
    }
    /// Noise at (x, y) in [0, 1) tile units, in [-1, 1].
    float at(float x, float y) const {
        const float fx = x * float(m_cells);
        const float fy = y * float(m_cells);
        const int x0 = int(std::floor(fx));
        const int y0 = int(std::floor(fy));
        const float tx = smooth(fx - float(x0));
        const float ty = smooth(fy - float(y0));
        const float a = value(x0, y0) + (value(x0 + 1, y0) - value(x0, y0)) * tx;
        const float b = value(x0, y0 + 1) + (value(x0 + 1, y0 + 1) - value(x0, y0 + 1)) * tx;
        return a + (b - a) * ty;
    }

private:
    static float smooth(float t) { return t * t * (3.0F - 2.0F * t); }
    float value(int x, int y) const {
        const int cx = ((x % m_cells) + m_cells) % m_cells;
        const int cy = ((y % m_cells) + m_cells) % m_cells;
        return m_values[std::size_t(cy * m_cells + cx)];
    }
    int m_cells;
    std::vector<float> m_values;
};

QColor mix(const QColor& a, const QColor& b, float t) {
    t = std::clamp(t, 0.0F, 1.0F);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

int clampByte(float v) {
    return std::clamp(int(std::lround(v)), 0, 255);
}

/// Draws `draw` nine times, shifted by whole tiles, so that whatever crosses
/// an edge of the tile comes back in at the opposite edge.
void wrapped(QPainter& painter, const std::function<void(QPainter&)>& draw) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            painter.save();
            painter.translate(dx * kTileSize, dy * kTileSize);
            draw(painter);
            painter.restore();
        }
    }
}

QImage paintFrame(const FrameStyle& style, std::mt19937& random) {
    QImage image(kFrameSize, kFrameSize, QImage::Format_RGB32);
    TileNoise silk(32, random);
    for (int y = 0; y < kFrameSize; ++y) {
        for (int x = 0; x < kFrameSize; ++x) {
            // Distance from the middle of the band, 0 there and 1 at the rim,
            // taken in both directions: the band looks rounded whether it is
            // stretched wide or tall.
            const float u = std::abs((float(x) + 0.5F) / kFrameSize * 2.0F - 1.0F);
            const float v = std::abs((float(y) + 0.5F) / kFrameSize * 2.0F - 1.0F);
            const float rim = std::pow(std::max(u, v), 2.2F);
            QColor c = mix(style.middle, style.rim, rim);
            // A fine twill: diagonal threads at a low contrast.
            const float weave = ((x + y) % 4 < 2 ? 0.035F : -0.035F) +
                                0.05F * silk.at(float(x) / kFrameSize, float(y) / kFrameSize);
            c = QColor(clampByte(float(c.red()) * (1.0F + weave)),
                       clampByte(float(c.green()) * (1.0F + weave)),
                       clampByte(float(c.blue()) * (1.0F + weave)));
            image.setPixelColor(x, y, c);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto rule = [&](float inset, float width, const QColor& color) {
        const float at = inset * kFrameSize;
        const float w = width * kFrameSize;
        painter.setPen(QPen(color, double(w), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            QRectF(at + w / 2, at + w / 2, kFrameSize - 2 * at - w, kFrameSize - 2 * at - w));
    };
    rule(0.0F, 0.035F, style.rim.darker(140));
    rule(0.14F, 0.07F, style.rule);
    rule(0.27F, 0.025F, style.innerRule);
    painter.end();
    return image;
}

/// Paper: the base colour with grain in three sizes and long pale fibres.
QImage paintPaper(const QColor& base, float grain, const QColor& fibre, int fibres,
                  std::mt19937& random) {
    QImage image(kTileSize, kTileSize, QImage::Format_RGB32);
    const TileNoise coarse(4, random);
    const TileNoise middle(16, random);
    const TileNoise fine(64, random);
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            const float fx = float(x) / kTileSize;
            const float fy = float(y) / kTileSize;
            const float n =
                0.45F * coarse.at(fx, fy) + 0.35F * middle.at(fx, fy) + 0.20F * fine.at(fx, fy);
            const float k = 1.0F + grain * n;
            image.setPixelColor(x, y,
                                QColor(clampByte(float(base.red()) * k),
                                       clampByte(float(base.green()) * k),
                                       clampByte(float(base.blue()) * k)));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    std::uniform_real_distribution<double> place(0.0, kTileSize);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI);
    std::uniform_real_distribution<double> length(10.0, 46.0);
    std::uniform_real_distribution<double> bend(-8.0, 8.0);
    std::uniform_real_distribution<double> width(0.4, 1.1);
    for (int i = 0; i < fibres; ++i) {
        const QPointF start(place(random), place(random));
        const double a = angle(random);
        const double l = length(random);
        const QPointF end = start + QPointF(std::cos(a) * l, std::sin(a) * l);
        const QPointF control = (start + end) / 2 + QPointF(bend(random), bend(random));
        QPainterPath path(start);
        path.quadTo(control, end);
        const QPen pen(fibre, width(random), Qt::SolidLine, Qt::RoundCap);
        wrapped(painter, [&](QPainter& p) { p.strokePath(path, pen); });
    }
    painter.end();
    return image;
}

/// Auspicious clouds: a scroll of two spirals with a tail, drawn faintly.
void paintClouds(QImage& image, const QColor& ink, int count, std::mt19937& random) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    std::uniform_real_distribution<double> place(0.0, kTileSize);
    std::uniform_real_distribution<double> size(14.0, 22.0);
    for (int i = 0; i < count; ++i) {
        const QPointF centre(place(random), place(random));
        const double r = size(random);
        QPainterPath path;
        const auto spiral = [&](QPointF at, double radius, double direction) {
            path.moveTo(at);
            for (int step = 1; step <= 60; ++step) {
                const double t = step / 60.0;
                const double a = direction * t * 3.2 * M_PI;
                const double rr = radius * t;
                path.lineTo(at + QPointF(std::cos(a) * rr, std::sin(a) * rr));
            }
        };
        spiral(centre, r, 1.0);
        spiral(centre + QPointF(r * 1.7, -r * 0.2), r * 0.8, -1.0);
        path.moveTo(centre + QPointF(-r, r * 0.3));
        path.cubicTo(centre + QPointF(-r * 2.2, r * 0.9), centre + QPointF(-r * 3.0, 0),
                     centre + QPointF(-r * 3.6, r * 0.5));
        const QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        wrapped(painter, [&](QPainter& p) { p.strokePath(path, pen); });
    }
    painter.end();
}

/// A faint fret (回纹) lattice: a square meander repeated over the tile.
void paintFret(QImage& image, const QColor& ink) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    constexpr int kCell = 64; // four cells per tile side: seamless by construction
    for (int cy = 0; cy < kTileSize; cy += kCell) {
        for (int cx = 0; cx < kTileSize; cx += kCell) {
            const QPointF o(cx + 16, cy + 16);
            const QPointF points[] = {
                o + QPointF(0, 32),  o + QPointF(0, 0),   o + QPointF(32, 0),
                o + QPointF(32, 24), o + QPointF(8, 24),  o + QPointF(8, 8),
                o + QPointF(24, 8),  o + QPointF(24, 16), o + QPointF(16, 16)};
            painter.drawPolyline(points, int(std::size(points)));
        }
    }
    painter.end();
}

/// Bamboo paper: faint vertical streaks of varying strength that repeat with
/// the tile.
void paintStreaks(QImage& image, const QColor& ink, std::mt19937& random) {
    QPainter painter(&image);
    std::uniform_int_distribution<int> column(0, kTileSize - 1);
    std::uniform_int_distribution<int> alpha(6, 22);
    for (int i = 0; i < 70; ++i) {
        QColor c = ink;
        c.setAlpha(alpha(random));
        painter.fillRect(column(random), 0, 1, kTileSize, c);
    }
    painter.end();
}

ebook::RgbPicture toRgb(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    ebook::RgbPicture picture;
    picture.width = rgb.width();
    picture.height = rgb.height();
    picture.pixels.resize(std::size_t(rgb.width()) * std::size_t(rgb.height()) * 3);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* line = rgb.constScanLine(y);
        std::copy(line, line + rgb.width() * 3,
                  picture.pixels.begin() + std::ptrdiff_t(y) * rgb.width() * 3);
    }
    return picture;
}

void save(const QImage& image, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    storage::WriteFileAtomically(path, ebook::EncodeJpeg(toRgb(image), kQuality));
}

struct Template {
    const char* name;    // UTF-8
    std::uint32_t start; // the random streams' fixed starting state
    FrameStyle frame;
    std::function<QImage(std::mt19937&)> background;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "用法：ebooktemplates 输出文件夹\n");
        return 1;
    }
    try {
        const std::filesystem::path folder = argv[1];
        const std::vector<Template> templates = {
            {"宣纸墨韵",
             1,
             {QColor(0x1c, 0x19, 0x17), QColor(0x4b, 0x43, 0x3b), QColor(0xc2, 0x9d, 0x5e),
              QColor(0x8a, 0x74, 0x52)},
             [](std::mt19937& r) {
                 return paintPaper(QColor(0xf3, 0xec, 0xdc), 0.035F, QColor(0xc9, 0xb9, 0x98, 70),
                                   140, r);
             }},
            {"青花",
             2,
             {QColor(0x12, 0x2a, 0x5c), QColor(0x2d, 0x58, 0xa8), QColor(0xee, 0xf2, 0xfa),
              QColor(0x9d, 0xb5, 0xe0)},
             [](std::mt19937& r) {
                 QImage paper = paintPaper(QColor(0xf3, 0xf5, 0xf8), 0.02F,
                                           QColor(0xc8, 0xd2, 0xe4, 50), 60, r);
                 paintClouds(paper, QColor(0x2d, 0x58, 0xa8, 26), 7, r);
                 return paper;
             }},
            {"朱砂",
             3,
             {QColor(0x5e, 0x14, 0x0e), QColor(0xb0, 0x36, 0x24), QColor(0xe3, 0xbf, 0x72),
              QColor(0xf0, 0xd9, 0xa8)},
             [](std::mt19937& r) {
                 QImage paper = paintPaper(QColor(0xf6, 0xea, 0xd4), 0.03F,
                                           QColor(0xd6, 0xbf, 0x9a, 60), 90, r);
                 paintFret(paper, QColor(0xb0, 0x36, 0x24, 16));
                 return paper;
             }},
            {"竹青",
             4,
             {QColor(0x1d, 0x36, 0x28), QColor(0x46, 0x74, 0x5a), QColor(0xd6, 0xe8, 0xc9),
              QColor(0x9c, 0xc2, 0x9a)},
             [](std::mt19937& r) {
                 QImage paper = paintPaper(QColor(0xee, 0xf2, 0xe4), 0.025F,
                                           QColor(0xb9, 0xc9, 0xa6, 60), 80, r);
                 paintStreaks(paper, QColor(0x5a, 0x7a, 0x4e), r);
                 return paper;
             }},
        };
        for (const Template& t : templates) {
            std::mt19937 random(t.start);
            const std::filesystem::path dir =
                folder /
                std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(t.name)));
            save(paintFrame(t.frame, random), dir / "1.jpg");
            save(t.background(random), dir / "2.jpg");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ebooktemplates: %s\n", e.what());
    }
    return 1;
}
