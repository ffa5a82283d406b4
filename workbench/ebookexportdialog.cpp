#include "workbench/ebookexportdialog.h"

#include "ebook/ebookexport.h"
#include "ebook/jpegimage.h"
#include "platform/filedialogs.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "storage/casepath.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/textcodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

namespace ebook {
namespace {

// Sizes of the dialog, in pixels.
constexpr int kClientWidth = 584;
constexpr int kClientHeight = 402;
constexpr int kPreviewWidth = 355;
constexpr int kPreviewHeight = 220;
constexpr int kStripHeight = 24; // top and bottom frame strips
constexpr int kStripWidth = 8;   // left and right frame strips
constexpr int kChapterPaneWidth = 105;
constexpr int kEventSliceMs = 15;

std::string toStored(const QString& text) {
    return storage::EncodeGb18030(platform::ToU16(text));
}

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

/// Sets a flag for the lifetime of the object.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

QLabel* makeStrip(QWidget* parent, const char* name) {
    auto* strip = new QLabel(parent);
    strip->setObjectName(QString::fromLatin1(name));
    strip->setScaledContents(true);
    return strip;
}

} // namespace

QString OutputExistsText(const QString& output) {
    return QStringLiteral("文件：[") + output + QStringLiteral("] \r已经存在 ，请您重新选择？");
}

QString StubMissingText(const QString& stub) {
    return QStringLiteral("Lumarch自动电子书插件文件：[") + stub +
           QStringLiteral("] \r不存在 ，无法继续！");
}

void PaintBox::paintEvent(QPaintEvent*) {
    if (onPaint) {
        QPainter painter(this);
        onPaint(painter);
    }
}

EbookExportDialog::EbookExportDialog(EbookExportServices services, EbookExportLibrary library,
                                     QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_services(services), m_library(library) {
    setObjectName(QStringLiteral("EbookExportDialog"));
    setupUi();
    EditBT1->setText(m_library.libraryName);
}

EbookExportDialog::~EbookExportDialog() = default;

void EbookExportDialog::setupUi() {
    setWindowTitle(QStringLiteral("电子书制作选项："));
    setFixedSize(kClientWidth, kClientHeight);

    // Template list with its caption bar.
    ListBox1Frame = new QWidget(this);
    ListBox1Frame->setObjectName(QStringLiteral("ListBox1Frame"));
    auto* listLayout = new QVBoxLayout(ListBox1Frame);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    ListBox1Caption = new QLabel(QStringLiteral("选择电子书界面"), ListBox1Frame);
    ListBox1Caption->setObjectName(QStringLiteral("ListBox1Caption"));
    ListBox1Caption->setContentsMargins(6, 3, 6, 3);
    ListBox1Caption->setAutoFillBackground(true);
    ListBox1Caption->setBackgroundRole(QPalette::Mid);
    ListBox1 = new QListWidget(ListBox1Frame);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(QStringLiteral("列表项"));
    listLayout->addWidget(ListBox1Caption);
    listLayout->addWidget(ListBox1);
    ListBox1Frame->setFixedHeight(kPreviewHeight);

    // Preview of the reader's window: four frame strips around the chapter
    // list pane and the page pane.
    bsSkinPanel1 = new QWidget(this);
    bsSkinPanel1->setObjectName(QStringLiteral("bsSkinPanel1"));
    bsSkinPanel1->setFixedSize(kPreviewWidth, kPreviewHeight);
    Image1 = makeStrip(bsSkinPanel1, "Image1");
    Image2 = makeStrip(bsSkinPanel1, "Image2");
    Image3 = makeStrip(bsSkinPanel1, "Image3");
    Image4 = makeStrip(bsSkinPanel1, "Image4");
    const int middle = kPreviewHeight - 2 * kStripHeight;
    Image1->setGeometry(0, 0, kPreviewWidth, kStripHeight);
    Image4->setGeometry(0, kPreviewHeight - kStripHeight, kPreviewWidth, kStripHeight);
    Image2->setGeometry(0, kStripHeight, kStripWidth, middle);
    Image3->setGeometry(kPreviewWidth - kStripWidth, kStripHeight, kStripWidth, middle);
    bsSkinSplitter1 = new QSplitter(Qt::Horizontal, bsSkinPanel1);
    bsSkinSplitter1->setObjectName(QStringLiteral("bsSkinSplitter1"));
    bsSkinSplitter1->setHandleWidth(3);
    bsSkinSplitter1->setChildrenCollapsible(false);
    bsSkinSplitter1->setGeometry(kStripWidth, kStripHeight, kPreviewWidth - 2 * kStripWidth,
                                 middle);
    PaintBoxList1 = new PaintBox(bsSkinSplitter1);
    PaintBoxList1->setObjectName(QStringLiteral("PaintBoxList1"));
    PaintBoxList1->onPaint = [this](QPainter& painter) { PaintBoxList1Paint(painter); };
    PaintBoxEdit1 = new PaintBox(bsSkinSplitter1);
    PaintBoxEdit1->setObjectName(QStringLiteral("PaintBoxEdit1"));
    PaintBoxEdit1->onPaint = [this](QPainter& painter) { PaintBoxEdit1Paint(painter); };
    bsSkinSplitter1->addWidget(PaintBoxList1);
    bsSkinSplitter1->addWidget(PaintBoxEdit1);
    bsSkinSplitter1->setSizes(
        {kChapterPaneWidth, kPreviewWidth - 2 * kStripWidth - kChapterPaneWidth - 3});
    bsSkinSplitter1->setStretchFactor(1, 1);

    Label12 = new QLabel(QStringLiteral("电子书存放路径："), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    EditName1 = new QLineEdit(this);
    EditName1->setObjectName(QStringLiteral("EditName1"));
    EditName1->setReadOnly(true);
    EditName1->installEventFilter(this);
    ButtonXuanPH = new QPushButton(QStringLiteral("选择"), this);
    ButtonXuanPH->setObjectName(QStringLiteral("ButtonXuanPH"));
    ButtonXuanPH->setAutoDefault(false);
    Label2 = new QLabel(QStringLiteral("电子书启动时显示的提示信息："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    EditXX1 = new QLineEdit(this);
    EditXX1->setObjectName(QStringLiteral("EditXX1"));
    Label1 = new QLabel(QStringLiteral("电子书主标题："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EditBT1 = new QLineEdit(this);
    EditBT1->setObjectName(QStringLiteral("EditBT1"));
    Label12->setBuddy(EditName1);
    Label2->setBuddy(EditXX1);
    Label1->setBuddy(EditBT1);

    OK = new QPushButton(QStringLiteral("确定"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    No = new QPushButton(QStringLiteral("取消"), this);
    No->setObjectName(QStringLiteral("No"));
    No->setAutoDefault(false);

    ImageL = new QLabel(this);
    ImageL->setObjectName(QStringLiteral("ImageL"));
    ImageL->hide();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(ListBox1Frame, 1);
    top->addWidget(bsSkinPanel1, 0, Qt::AlignTop);
    layout->addLayout(top, 0, 0, 1, 3);
    layout->setRowMinimumHeight(1, 4);
    layout->addWidget(Label12, 2, 0);
    layout->addWidget(EditName1, 2, 1);
    layout->addWidget(ButtonXuanPH, 2, 2);
    layout->addWidget(Label2, 3, 0);
    layout->addWidget(EditXX1, 3, 1, 1, 2);
    layout->addWidget(Label1, 4, 0);
    layout->addWidget(EditBT1, 4, 1, 1, 2);
    layout->setRowStretch(5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(No);
    layout->addLayout(buttons, 6, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1ListBoxClick(); });
    connect(ButtonXuanPH, &QPushButton::clicked, this, [this] { ButtonXuanPHClick(); });
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(No, &QPushButton::clicked, this, &EbookExportDialog::reject);
}

void EbookExportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void EbookExportDialog::FormShow() {
    ListBox1->clear();
    std::vector<QString> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(m_services.templatesFolder, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            names.push_back(platform::FromPath(it->path().filename()));
        }
    }
    // Listed by name, as the original platform's file system lists a folder.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    for (const QString& name : names) {
        ListBox1->addItem(name);
    }
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0); // shows it (ListBox1ListBoxClick)
    }
}

void EbookExportDialog::ListBox1ListBoxClick() {
    const QListWidgetItem* item = ListBox1->currentItem();
    if (item == nullptr) {
        return;
    }
    const std::filesystem::path folder =
        m_services.templatesFolder / platform::ToPath(item->text());
    m_paneCache.clear();

    const std::filesystem::path frame = storage::ResolvePath(folder, kFramePicture);
    if (isFile(frame)) {
        m_framePath = frame;
        try {
            showFrame(LoadJpegImage(frame));
        } catch (const std::exception& error) {
            m_services.prompts.error(QString::fromUtf8(error.what()));
            return;
        }
    }

    const std::filesystem::path background = storage::ResolvePath(folder, kBackgroundPicture);
    m_backgroundPath = background;
    try {
        if (!isFile(background)) {
            throw storage::IoError("电子书界面的背景图片“" + storage::DisplayPath(background) +
                                   "”不存在");
        }
        ImageL->setPixmap(QPixmap::fromImage(LoadJpegImage(background)));
    } catch (const std::exception& error) {
        m_services.prompts.error(QString::fromUtf8(error.what()));
        return;
    }
    m_editPanePath = background;
    PaintBoxList1->update();
    PaintBoxEdit1->update();
}

void EbookExportDialog::showFrame(const QImage& picture) {
    const QPixmap pixmap = QPixmap::fromImage(picture);
    for (QLabel* strip : {Image1, Image2, Image3, Image4}) {
        strip->setPixmap(pixmap);
    }
}

void EbookExportDialog::PaintBoxList1Paint(QPainter& painter) {
    paintTiled(painter, m_backgroundPath);
}

void EbookExportDialog::PaintBoxEdit1Paint(QPainter& painter) {
    paintTiled(painter, m_editPanePath);
}

void EbookExportDialog::paintTiled(QPainter& painter, const std::filesystem::path& path) {
    if (!isFile(path)) {
        return;
    }
    auto cached = m_paneCache.find(path);
    if (cached == m_paneCache.end()) {
        QImage picture;
        try {
            picture = LoadJpegImage(path);
        } catch (const std::exception&) {
            // A file that holds no picture: the pane stays empty. Its error
            // was reported when the template was shown, not at every paint.
        }
        cached = m_paneCache.emplace(path, picture).first;
    }
    if (!cached->second.isNull()) {
        // Copies edge to edge from the top-left corner, as far as the pane.
        const QPaintDevice* pane = painter.device();
        painter.drawTiledPixmap(QRect(0, 0, pane->width(), pane->height()),
                                QPixmap::fromImage(cached->second));
    }
}

bool EbookExportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditName1 && event->type() == QEvent::MouseButtonDblClick) {
        ButtonXuanPHClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EbookExportDialog::ButtonXuanPHClick() {
    if (m_writing) {
        return;
    }
    const QString chosen = m_services.fileDialogs.saveFileName(QString::fromUtf8(kChooserTitle),
                                                               m_services.desktopFolder, QString(),
                                                               QString::fromUtf8(kChooserFilter));
    if (!chosen.isEmpty()) {
        EditName1->setText(chosen);
    }
}

void EbookExportDialog::OKClick() {
    if (m_writing) {
        return; // a second OK while the first one writes
    }
    ExportRequest request;
    request.output = platform::ToPath(EditName1->text());
    request.readerStub = m_services.readerStub;
    request.framePicture = m_framePath;
    request.backgroundPicture = m_backgroundPath;
    request.book.title = toStored(EditBT1->text());
    request.book.startMessage = toStored(EditXX1->text());
    request.book.libraryName = toStored(m_library.libraryName);
    request.book.library = &m_library.library;
    request.book.entryCount = m_library.entryRows;

    ExportResult result;
    {
        FlagScope writing(m_writing);
        platform::WaitCursor cursor;
        m_sinceEvents.invalidate();
        result = ExportEbook(request, m_library.scratch, [this] { letEventsRun(); });
    }
    switch (result.outcome) {
    case ExportOutcome::Written:
        m_writtenPath = EditName1->text();
        accept();
        return;
    case ExportOutcome::OutputExists:
        if (m_services.prompts.confirm(OutputExistsText(EditName1->text()))) {
            ButtonXuanPHClick();
        } else {
            reject();
        }
        return;
    case ExportOutcome::StubMissing:
        if (m_services.prompts.confirm(
                StubMissingText(platform::FromPath(m_services.readerStub)))) {
            reject();
        }
        return;
    case ExportOutcome::NoOutput:
        // Nothing was written: the user is told what is missing.
        m_services.prompts.information(
            QStringLiteral("请先选择电子书的保存路径（文件路径不能为空）。"));
        return;
    case ExportOutcome::Failed:
        return; // nothing is left behind; the dialog stays open
    }
}

void EbookExportDialog::letEventsRun() {
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= kEventSliceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_sinceEvents.start();
    }
}

void EbookExportDialog::reject() {
    if (!m_writing) {
        QDialog::reject();
    }
}

void EbookExportDialog::closeEvent(QCloseEvent* event) {
    if (m_writing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace ebook
