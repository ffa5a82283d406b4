/*
 * Builds the About dialog: a banner painted from the palette above a tab widget of six pages. Five
 * of those pages are text pages, each a read-only memo wrapped in a ClosablePanel; the other is
 * the statement page with the seal and three buttons. LoadTexts fills the memos from GB18030 text
 * files read by ReadAboutText, while the maker page gets the built-in kMakerText. Closing a panel,
 * the title-bar button or Escape steers the user to the statement page first; the dialog closes
 * only from there or through the close button. Selecting a page again shows its hidden panel.
 */
#include "workbench/aboutdialog.h"

#include "platform/paths.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"
#include "workbench/appearance.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <system_error>

namespace workbench {
namespace {

// The dialog's fixed size in pixels; the banner takes 200 of its 473 pixels of height.
constexpr int kClientWidth = 580;
constexpr int kClientHeight = 473;
constexpr int kBannerHeight = 200;
// Tab indices; they must match the order of addTab in the constructor, and kMemoNames and the
// memos array in LoadTexts are indexed by the same numbers.
constexpr int kStatementPage = 1;
constexpr int kMakerPage = 2;
constexpr int kAuthorPage = 3;

const QString kProductName = QStringLiteral("Quillmere 古典诗文工作台");

// Blends each channel in a straight line: t = 0 gives a, t = 1 gives b, and t = 0.35 moves a 35%
// of the way toward b. Alpha is not blended, so the result is opaque.
QColor Mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t,
                            a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t);
}

/// A square seal in `colour` with the makers' two characters cut into it.
void PaintSeal(QPainter& painter, const QRectF& box, const QColor& colour) {
    // save and restore leave the caller's pen, font and hints as they were. The inner border is
    // inset by 9% of the width. The characters use 34% of the height with a floor of 8: a 40-pixel
    // seal gets size 13.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(box, box.width() * 0.08, box.width() * 0.08);
    painter.fillPath(outline, colour);
    painter.setPen(QPen(QColor(255, 250, 240), box.width() * 0.04));
    painter.drawRoundedRect(box.adjusted(box.width() * 0.09, box.width() * 0.09,
                                         -box.width() * 0.09, -box.width() * 0.09),
                            box.width() * 0.05, box.width() * 0.05);
    QFont font = SongFont(std::max(8, int(box.height() * 0.34)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 250, 240));
    // The two characters stack: the upper box starts 12% down and the lower box at 50%, each 38%
    // of the height.
    const QRectF upper(box.left(), box.top() + box.height() * 0.12, box.width(),
                       box.height() * 0.38);
    const QRectF lower(box.left(), box.top() + box.height() * 0.50, box.width(),
                       box.height() * 0.38);
    painter.drawText(upper, Qt::AlignCenter, QStringLiteral("墨"));
    painter.drawText(lower, Qt::AlignCenter, QStringLiteral("羽"));
    painter.restore();
}

/// The banner across the top of the box: distant hills washed in ink over
/// the paper of the skin, a line of verse written downwards, the title and
/// the makers' seal. Drawn from the palette, so it follows the skin.
class Banner final : public QWidget {
public:
    // Only the height is fixed, at 200; the width follows the dialog's layout.
    explicit Banner(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Banner"));
        setFixedHeight(kBannerHeight);
    }

protected:
    // All colours come from the palette's Window, WindowText and Highlight roles, so a skin change
    // repaints the banner to match.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor paper = palette().color(QPalette::Window);
        const QColor ink = palette().color(QPalette::WindowText);
        const QColor seal = palette().color(QPalette::Highlight);
        const qreal w = width();
        const qreal h = height();

        QLinearGradient sky(0, 0, 0, h);
        // From paper lightened 35% toward white at the top to paper with 6% ink at the bottom.
        sky.setColorAt(0, Mix(paper, QColor(255, 255, 255), 0.35));
        sky.setColorAt(1, Mix(paper, ink, 0.06));
        painter.fillRect(rect(), sky);

        // A pale sun behind the hills.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Mix(paper, seal, 0.22));
        // For the 200-pixel banner, a circle of radius 32 centred at 78% of the width and y = 68.
        painter.drawEllipse(QPointF(w * 0.78, h * 0.34), h * 0.16, h * 0.16);

        // Three ridges, the farthest palest.
        const qreal heights[3][7] = {{0.52, 0.40, 0.47, 0.33, 0.45, 0.38, 0.50},
                                     {0.66, 0.55, 0.60, 0.50, 0.62, 0.54, 0.64},
                                     {0.82, 0.72, 0.78, 0.70, 0.80, 0.74, 0.79}};
        // Each row of heights gives one ridge's height, as a fraction of the banner height, at
        // seven evenly spaced points; a larger fraction is lower. The ridges are drawn back to
        // front so nearer ones cover farther ones, and the strength is the share of ink mixed into
        // the paper.
        const qreal strength[3] = {0.14, 0.26, 0.42};
        for (int ridge = 0; ridge < 3; ++ridge) {
            QPainterPath hills;
            hills.moveTo(0, h);
            hills.lineTo(0, h * heights[ridge][0]);
            // Six segments, each w/6 wide; both control points sit at the segment's middle, 5% and
            // 2% of the height above the ends, which rounds each top.
            for (int i = 1; i < 7; ++i) {
                const qreal x0 = w * (i - 1) / 6.0;
                const qreal x1 = w * i / 6.0;
                hills.cubicTo(x0 + (x1 - x0) * 0.5, h * heights[ridge][i - 1] - h * 0.05,
                              x0 + (x1 - x0) * 0.5, h * heights[ridge][i] - h * 0.02, x1,
                              h * heights[ridge][i]);
            }
            hills.lineTo(w, h);
            hills.closeSubpath();
            // The wash fades from the ridge's full strength at 30% of the height to 35% of it at
            // the bottom.
            QLinearGradient wash(0, h * 0.3, 0, h);
            wash.setColorAt(0, Mix(paper, ink, strength[ridge]));
            wash.setColorAt(1, Mix(paper, ink, strength[ridge] * 0.35));
            painter.fillPath(hills, wash);
        }

        // A line of verse, written downwards at the right.
        painter.setFont(SongFont(15));
        painter.setPen(Mix(paper, ink, 0.75));
        const QString verse[2] = {QStringLiteral("山随平野尽"), QStringLiteral("江入大荒流")};
        for (int column = 0; column < 2; ++column) {
            // The first column is 40 pixels from the right edge and the second 24 further left;
            // each character gets a 20-pixel cell, so five characters run from y = 22 to 122.
            const qreal x = w - 40 - column * 24;
            for (int i = 0; i < verse[column].size(); ++i) {
                painter.drawText(QRectF(x, 22 + i * 20, 20, 20), Qt::AlignCenter,
                                 verse[column].mid(i, 1));
            }
        }

        // The title.
        QFont title = SongFont(38);
        title.setBold(true);
        title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        painter.setFont(title);
        painter.setPen(ink);
        // The box is w - 120 wide so the title stops short of the verse columns.
        painter.drawText(QRectF(32, 34, w - 120, 52), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Quillmere"));
        QFont subtitle = SongFont(17);
        subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 6);
        painter.setFont(subtitle);
        painter.setPen(Mix(paper, ink, 0.8));
        painter.drawText(QRectF(34, 90, w - 120, 26), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("古典诗文工作台"));
        painter.setPen(QPen(seal, 2));
        painter.drawLine(QPointF(36, 124), QPointF(96, 124));
        // The seal sits at the right, below the verse, 104 pixels in from the edge.
        PaintSeal(painter, QRectF(w - 104, 132, 40, 40), seal);
    }
};

/// The makers' seal as a picture for the statement page.
class SealPicture final : public QWidget {
public:
    SealPicture(int size, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("SealPicture"));
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Inset by 2 pixels so the antialiased edge stays inside the widget.
        PaintSeal(painter, QRectF(rect()).adjusted(2, 2, -2, -2),
                  palette().color(QPalette::Highlight));
    }
};

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFont(SongFont(14));
    memo->document()->setDocumentMargin(8);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return memo;
}

QLabel* MakeHeading(const QString& text, QWidget* parent) {
    auto* heading = new QLabel(text, parent);
    heading->setObjectName(QStringLiteral("AboutHeading"));
    return heading;
}

// What the makers say of themselves (page 3).
const char* const kMakerText =
    "墨羽工作室是几位喜爱古典诗文的程序员和读书人组成的小团体。\n\n"
    "我们相信，好的读书工具应当像一张干净的书桌：打开就能读，读到哪里就停在哪里，"
    "下次回来一切如故。Quillmere 就是照着这个想法做出来的——诗文按库分类存放，"
    "正文与备注左右对照，全文搜索、书签、导入导出和电子书都在手边，却不打扰阅读。\n\n"
    "工作室的成员分散各地，工作之余维护这个程序：有人负责文库格式与压缩，有人负责界面与皮肤，"
    "有人校对诗文、整理注释。我们用的都是公开的诗文资料，程序也尽量简单、可靠、不联网，"
    "不收集任何使用信息。\n\n"
    "如果您在使用中发现错字、漏字或者程序的毛病，欢迎告诉我们。一个字的订正，"
    "也会让后来的读者少一分困惑。";

} // namespace

// Returns an empty string when the path is missing or not a regular file; otherwise the file is
// decoded from GB18030.
QString ReadAboutText(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    const std::vector<std::uint8_t> bytes = storage::ReadFileBytes(file);
    const std::string text = storage::Gb18030ToUtf8(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Line by line: CR LF, LF or a lone CR ends a line.
    QStringList lines = QString::fromStdString(text).split(u'\n');
    // Splitting on LF and then dropping each trailing CR handles CR LF and LF; any CR left is a
    // lone break and becomes LF at the end. "a\r\nb\rc\n" gives "a\nb\nc".
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    // Only one trailing empty line is removed: "a\n\n" gives "a\n".
    if (!lines.isEmpty() && lines.constLast().isEmpty()) {
        lines.removeLast(); // the break after the last line ends it, no new line
    }
    return lines.join(u'\n').replace(u'\r', u'\n');
}

// A header with the caption and a close button sits above the body. The × hides the panel and
// emits closed with the panel itself.
ClosablePanel::ClosablePanel(const QString& caption, QWidget* body, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("ExPanel"));
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("ExPanelHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 2, 2, 2);
    headerLayout->addWidget(new QLabel(caption, header), 1);
    m_close = new QToolButton(header);
    m_close->setObjectName(QStringLiteral("ExPanelClose"));
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setAutoRaise(true);
    headerLayout->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(header);
    // The panel takes the body as its child.
    body->setParent(this);
    layout->addWidget(body, 1);
    connect(m_close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed(this);
    });
}

// The window title is kMakerName, the size is fixed, and the context-help button is removed from
// the title bar.
AboutDialog::AboutDialog(std::filesystem::path collectionRoot, std::filesystem::path programFolder,
                         QWidget* parent)
    : QDialog(parent), m_root(std::move(collectionRoot)),
      m_programFolder(std::move(programFolder)) {
    setObjectName(QStringLiteral("Aboutst1"));
    setWindowTitle(QString::fromUtf8(kMakerName));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Banner(this));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(false);
    auto* pages = new QWidget(this);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(8, 6, 8, 8);
    pagesLayout->addWidget(PageControl1);
    layout->addWidget(pages, 1);

    const QString maker = QString::fromUtf8(kMakerName);
    // Each page number passed must equal the tab's index, because makeTextPage stores the panel in
    // ExPanels[page] and picks the memo's name by it. The statement page at index 1 is built by
    // makeStatementPage, so kMemoNames[1] is empty.
    PageControl1->addTab(makeTextPage(0, kProductName, QStringLiteral("功能简介"), MemoGS1),
                         QStringLiteral("软件简介"));
    PageControl1->addTab(makeStatementPage(), QStringLiteral("软件声明"));
    PageControl1->addTab(makeTextPage(kMakerPage, maker, QStringLiteral("关于我们"), MemoSM1),
                         maker + QStringLiteral("简介"));
    PageControl1->addTab(
        makeTextPage(kAuthorPage, kProductName, QStringLiteral("作者的话"), MemoZZ1),
        QStringLiteral("作者的话"));
    PageControl1->addTab(
        makeTextPage(4, QStringLiteral("荣誉榜"), QStringLiteral("感谢名单"), MemoRYB),
        QStringLiteral("荣誉榜"));
    PageControl1->addTab(
        makeTextPage(5, QStringLiteral("合作伙伴"), QStringLiteral("伙伴与资料来源"), MemoHZHB),
        QStringLiteral("合作伙伴"));
    // The maker page's text is built in; LoadTexts has no memo for page 2.
    MemoSM1->setPlainText(QString::fromUtf8(kMakerText));
    PageControl1->setCurrentIndex(0);
    // Connected after the tabs and the first selection are set, so those earlier changes never
    // reach PageControl1Change.
    connect(PageControl1, &QTabWidget::currentChanged, this, &AboutDialog::PageControl1Change);
}

// memo is a reference to the member pointer, so the caller's member is set. Panel names count from
// 1, so page 0 gives "ExPanel1". Every panel's closed signal goes to ExPanel1Close.
QWidget* AboutDialog::makeTextPage(int page, const QString& heading, const QString& panelCaption,
                                   QPlainTextEdit*& memo) {
    static const char* const kMemoNames[] = {"MemoGS1", "",        "MemoSM1",
                                             "MemoZZ1", "MemoRYB", "MemoHZHB"};
    auto* widget = new QWidget(PageControl1);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(10, 6, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(MakeHeading(heading, widget));
    memo = MakeMemo(widget, kMemoNames[page]);
    auto* panel = new ClosablePanel(panelCaption, memo, widget);
    panel->setObjectName(QStringLiteral("ExPanel%1").arg(page + 1));
    connect(panel, &ClosablePanel::closed, this, &AboutDialog::ExPanel1Close);
    ExPanels[page] = panel;
    layout->addWidget(panel, 1);
    return widget;
}

QWidget* AboutDialog::makeStatementPage() {
    auto* widget = new QWidget(PageControl1);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(16);

    auto* pictures = new QVBoxLayout;
    // An 84-pixel seal centred above the maker's name.
    pictures->addWidget(new SealPicture(84, widget), 0, Qt::AlignHCenter);
    auto* signature = new QLabel(QString::fromUtf8(kMakerName), widget);
    signature->setAlignment(Qt::AlignCenter);
    pictures->addWidget(signature);
    pictures->addStretch(1);
    layout->addLayout(pictures);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(MakeHeading(QStringLiteral("软件声明"), widget));
    auto* statement = new QLabel(
        QStringLiteral(
            "本软件由%1编写，供个人阅读、整理和研习古典诗文免费使用，可以自由复制和转赠，"
            "但请保持程序和说明文件完整。\n"
            "文库中的诗文取自公开资料，难免有错讹之处，引用前请核对原书。"
            "因使用本软件造成的任何损失，作者不承担责任。")
            .arg(QString::fromUtf8(kMakerName)),
        widget);
    statement->setObjectName(QStringLiteral("AboutText"));
    statement->setWordWrap(true);
    texts->addWidget(statement);
    texts->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonSM1 = new QPushButton(QString::fromUtf8(kMakerName), widget);
    ButtonSM1->setObjectName(QStringLiteral("ButtonSM1"));
    ButtonZCe1 = new QPushButton(QStringLiteral("作者"), widget);
    ButtonZCe1->setObjectName(QStringLiteral("ButtonZCe1"));
    OK = new QPushButton(QStringLiteral("关闭窗口"), widget);
    OK->setObjectName(QStringLiteral("OK"));
    // autoDefault is off, so focusing one of these buttons does not make it the default that Enter
    // presses.
    for (QPushButton* button : {ButtonSM1, ButtonZCe1, OK}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    texts->addLayout(buttons);
    layout->addLayout(texts, 1);

    connect(OK, &QPushButton::clicked, this, &AboutDialog::OKClick);
    connect(ButtonZCe1, &QPushButton::clicked, this, &AboutDialog::ButtonZCe1Click);
    connect(ButtonSM1, &QPushButton::clicked, this, &AboutDialog::ButtonSM1Click);
    return widget;
}

// memos is indexed by each text's page; pages 1 and 2 have null entries, so kAboutTexts may name
// only pages 0, 3, 4 and 5. A file that is not found leaves its memo as it was.
void AboutDialog::LoadTexts() {
    QPlainTextEdit* memos[] = {MemoGS1, nullptr, nullptr, MemoZZ1, MemoRYB, MemoHZHB};
    for (const AboutTextFile& text : kAboutTexts) {
        // The shipped file's relative name uses backslashes and is resolved against the collection
        // root and the program folder.
        const std::filesystem::path file = platform::ShippedFileFor(
            std::string("QMSystem\\System\\") + text.file, m_root, m_programFolder);
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) {
            memos[text.page]->setPlainText(ReadAboutText(file));
        }
    }
}

void AboutDialog::OKClick() {
    // The flag makes FormClose allow closing from any page.
    m_closedByButton = true;
    close();
}

void AboutDialog::ButtonZCe1Click() {
    PageControl1->setCurrentIndex(kAuthorPage);
}

void AboutDialog::ButtonSM1Click() {
    PageControl1->setCurrentIndex(kMakerPage);
}

// Any panel's close switches to the statement page; the hidden panel reappears when its page is
// selected again.
void AboutDialog::ExPanel1Close(ClosablePanel*) {
    PageControl1->setCurrentIndex(kStatementPage);
}

// Indices outside ExPanels, such as -1 when no tab is current, are ignored. The maker page scrolls
// back to the top each time it is shown.
void AboutDialog::PageControl1Change(int index) {
    if (index < 0 || index >= int(std::size(ExPanels))) {
        return;
    }
    if (ExPanels[index] != nullptr && ExPanels[index]->isHidden()) {
        ExPanels[index]->show();
    }
    if (index == kMakerPage) {
        MemoSM1->verticalScrollBar()->setValue(0);
    }
}

// Closing is allowed after the close button or from the statement page; from any other page the
// first attempt only switches to the statement page and the second one closes.
bool AboutDialog::FormClose() {
    if (m_closedByButton || PageControl1->currentIndex() == kStatementPage) {
        return true;
    }
    PageControl1->setCurrentIndex(kStatementPage);
    return false;
}

void AboutDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the dialog open.
    if (!FormClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// QDialog::reject hides the dialog without a close event, so FormClose is checked here too; when
// it refuses, the dialog stays open on the statement page.
void AboutDialog::reject() {
    // Escape closes like the title-bar button.
    if (FormClose()) {
        QDialog::reject();
    }
}

} // namespace workbench
