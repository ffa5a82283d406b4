/*
 * Builds and runs the e-book export dialog. It offers a template list taken from the template
 * folders, a preview of the reader window painted from the chosen template's frame and background
 * JPEGs, fields for the path, start message and title, and choices of format, layout and script.
 * OK writes either an EPUB book on an async worker while the dialog polls and lets events run, or
 * an executable e-book through ExportEbook with a callback that lets events run at most every 15
 * ms. While either write runs, `m_writing` is set by FlagScope, so OK, path choice, cancel and
 * closing are ignored and the modal dialog cannot be re-entered or closed. Pictures painted into
 * the two preview panes are cached per path in `m_paneCache`, which is emptied whenever another
 * template is chosen.
 */
#include "workbench/ebookexportdialog.h"

#include "ebook/ebookexport.h"
#include "ebook/epub.h"
#include "ebook/jpegimage.h"
#include "platform/filedialogs.h"
#include "platform/prompts.h"
#include "platform/qtstrings.h"
#include "platform/waitcursor.h"
#include "storage/casepath.h"
#include "storage/errors.h"
#include "storage/fileio.h"
#include "storage/scriptconvert.h"
#include "storage/textcodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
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
#include <chrono>
#include <future>
#include <system_error>

namespace workbench {

using ebook::BookScript;
using ebook::EpubLayout;
using ebook::EpubOptions;
using ebook::ExportEbook;
using ebook::ExportEpub;
using ebook::ExportOutcome;
using ebook::ExportRequest;
using ebook::ExportResult;
using ebook::kBackgroundPicture;
using ebook::kFramePicture;
using ebook::LoadJpegImage;

namespace {

// Sizes of the dialog, in pixels.
constexpr int kClientWidth = 584;
constexpr int kClientHeight = 402;
constexpr int kPreviewWidth = 355;
constexpr int kPreviewHeight = 220;
constexpr int kStripHeight = 24; // top and bottom frame strips
constexpr int kStripWidth = 8;   // left and right frame strips
constexpr int kChapterPaneWidth = 105;
// letEventsRun processes events at most once per this many milliseconds while a book is written.
constexpr int kEventSliceMs = 15;
/// How often the wait for the worker writing an EPUB book looks at it.
constexpr int kWorkerPollMs = 5;
/// A cover picture larger than this is not read (a template's picture is a
/// few kilobytes; the decoder bounds the pixels besides).
constexpr std::uintmax_t kMaxCoverBytes = 16u << 20;
// Shown when no output path was chosen, for either format.
constexpr const char* kNoOutputText = "请先选择电子书的保存路径（文件路径不能为空）。";

// Text meant for the executable e-book is stored as GB18030 bytes.
std::string toStored(const QString& text) {
    return storage::EncodeGb18030(platform::ToU16(text));
}

// The error_code overload turns a missing or unreadable path into false instead of an exception;
// an empty path is false without asking the file system.
bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

/// Sets a flag for the lifetime of the object.
class FlagScope {
public:
    // The destructor also clears the flag when an exception leaves the scope, as in writeEpub's
    // try block.
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// Scaled contents stretch the frame picture to each strip's size; showFrame gives all four strips
// the same pixmap.
QLabel* makeStrip(QWidget* parent, const char* name) {
    auto* strip = new QLabel(parent);
    strip->setObjectName(QString::fromLatin1(name));
    strip->setScaledContents(true);
    return strip;
}

} // namespace

// Asks for another name; used when the executable write finds the output taken.
// ReplaceExistingText below asks instead whether to replace, for the EPUB write.
QString OutputExistsText(const QString& output) {
    return QStringLiteral("文件：[") + output + QStringLiteral("] \r已经存在 ，请您重新选择？");
}

QString ReplaceExistingText(const QString& output) {
    return QStringLiteral("文件：[") + output +
           QStringLiteral("] \r已经存在 ，要用新的电子书替换它吗？");
}

// Swaps only a matching suffix, compared without case; any other path is returned as it is.
// Example: "诗.EXE" switched to Epub loses its 4 characters ".EXE" and becomes "诗." followed by
// kEpubSuffix; "诗.txt" and an empty path stay unchanged.
QString PathForFormat(const QString& path, EbookFormat format) {
    const QString from =
        format == EbookFormat::Epub ? QStringLiteral(".exe") : QStringLiteral(".") + kEpubSuffix;
    const QString to =
        format == EbookFormat::Epub ? QStringLiteral(".") + kEpubSuffix : QStringLiteral(".exe");
    if (!path.endsWith(from, Qt::CaseInsensitive)) {
        return path;
    }
    return path.left(path.size() - from.size()) + to;
}

QString StubMissingText(const QString& stub) {
    return QStringLiteral("Lumarch自动电子书插件文件：[") + stub +
           QStringLiteral("] \r不存在 ，无法继续！");
}

// With no onPaint set, nothing is painted over the box.
void PaintBox::paintEvent(QPaintEvent*) {
    if (onPaint) {
        QPainter painter(this);
        onPaint(painter);
    }
}

// CustomizeWindowHint with only the title, system-menu and close hints leaves the window without
// minimize and maximize buttons. The title field starts as the library's name.
EbookExportDialog::EbookExportDialog(EbookExportServices services, EbookExportLibrary library,
                                     QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_services(services), m_library(library) {
    setObjectName(QStringLiteral("EbookExportDialog"));
    setupUi();
    titleEdit->setText(m_library.libraryName);
}

EbookExportDialog::~EbookExportDialog() = default;

void EbookExportDialog::setupUi() {
    setWindowTitle(QStringLiteral("电子书制作选项："));
    setFixedSize(kClientWidth, kClientHeight);

    // Template list with its caption bar.
    templateListFrame = new QWidget(this);
    templateListFrame->setObjectName(QStringLiteral("templateListFrame"));
    auto* listLayout = new QVBoxLayout(templateListFrame);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    templateListCaption = new QLabel(QStringLiteral("选择电子书界面"), templateListFrame);
    templateListCaption->setObjectName(QStringLiteral("templateListCaption"));
    templateListCaption->setContentsMargins(6, 3, 6, 3);
    templateListCaption->setAutoFillBackground(true);
    templateListCaption->setBackgroundRole(QPalette::Mid);
    templateList = new QListWidget(templateListFrame);
    templateList->setObjectName(QStringLiteral("templateList"));
    templateList->setToolTip(QStringLiteral("列表项"));
    listLayout->addWidget(templateListCaption);
    listLayout->addWidget(templateList);
    // The template list is as tall as the preview beside it.
    templateListFrame->setFixedHeight(kPreviewHeight);

    // Preview of the reader's window: four frame strips around the chapter
    // list pane and the page pane.
    previewFrame = new QWidget(this);
    previewFrame->setObjectName(QStringLiteral("previewFrame"));
    previewFrame->setFixedSize(kPreviewWidth, kPreviewHeight);
    frameTop = makeStrip(previewFrame, "frameTop");
    frameLeft = makeStrip(previewFrame, "frameLeft");
    frameRight = makeStrip(previewFrame, "frameRight");
    frameBottom = makeStrip(previewFrame, "frameBottom");
    // The side strips fill the height between the top and bottom strips: 220 − 2 × 24 = 172
    // pixels, starting at y = 24.
    const int middle = kPreviewHeight - 2 * kStripHeight;
    frameTop->setGeometry(0, 0, kPreviewWidth, kStripHeight);
    frameBottom->setGeometry(0, kPreviewHeight - kStripHeight, kPreviewWidth, kStripHeight);
    frameLeft->setGeometry(0, kStripHeight, kStripWidth, middle);
    frameRight->setGeometry(kPreviewWidth - kStripWidth, kStripHeight, kStripWidth, middle);
    previewSplitter = new QSplitter(Qt::Horizontal, previewFrame);
    previewSplitter->setObjectName(QStringLiteral("previewSplitter"));
    previewSplitter->setHandleWidth(3);
    previewSplitter->setChildrenCollapsible(false);
    // The splitter fills the space inside the strips: 355 − 2 × 8 = 339 wide and 172 high.
    previewSplitter->setGeometry(kStripWidth, kStripHeight, kPreviewWidth - 2 * kStripWidth,
                                 middle);
    listPreview = new PaintBox(previewSplitter);
    listPreview->setObjectName(QStringLiteral("listPreview"));
    listPreview->onPaint = [this](QPainter& painter) { paintListPreview(painter); };
    pagePreview = new PaintBox(previewSplitter);
    pagePreview->setObjectName(QStringLiteral("pagePreview"));
    pagePreview->onPaint = [this](QPainter& painter) { paintPagePreview(painter); };
    previewSplitter->addWidget(listPreview);
    previewSplitter->addWidget(pagePreview);
    // The chapter pane starts 105 pixels wide and the page pane gets 339 − 105 − 3 = 231, the 3
    // being the handle width set above.
    previewSplitter->setSizes(
        {kChapterPaneWidth, kPreviewWidth - 2 * kStripWidth - kChapterPaneWidth - 3});
    // Width gained when the splitter grows goes to the page pane.
    previewSplitter->setStretchFactor(1, 1);

    pathLabel = new QLabel(QStringLiteral("电子书存放路径："), this);
    pathLabel->setObjectName(QStringLiteral("pathLabel"));
    pathEdit = new QLineEdit(this);
    pathEdit->setObjectName(QStringLiteral("pathEdit"));
    // The path can't be typed; it comes from the file chooser, which a double-click also opens
    // through eventFilter.
    pathEdit->setReadOnly(true);
    pathEdit->installEventFilter(this);
    choosePathButton = new QPushButton(QStringLiteral("选择"), this);
    choosePathButton->setObjectName(QStringLiteral("choosePathButton"));
    choosePathButton->setAutoDefault(false);
    messageLabel = new QLabel(QStringLiteral("电子书启动时显示的提示信息："), this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageEdit = new QLineEdit(this);
    messageEdit->setObjectName(QStringLiteral("messageEdit"));
    titleLabel = new QLabel(QStringLiteral("电子书主标题："), this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleEdit = new QLineEdit(this);
    titleEdit->setObjectName(QStringLiteral("titleEdit"));
    pathLabel->setBuddy(pathEdit);
    messageLabel->setBuddy(messageEdit);
    titleLabel->setBuddy(titleEdit);

    formatLabel = new QLabel(QStringLiteral("格式："), this);
    formatLabel->setObjectName(QStringLiteral("formatLabel"));
    formatChoice = new QComboBox(this);
    formatChoice->setObjectName(QStringLiteral("formatChoice"));
    formatChoice->addItems({QStringLiteral("可执行电子书"), QStringLiteral("EPUB")});
    layoutLabel = new QLabel(QStringLiteral("版式："), this);
    layoutLabel->setObjectName(QStringLiteral("layoutLabel"));
    layoutChoice = new QComboBox(this);
    layoutChoice->setObjectName(QStringLiteral("layoutChoice"));
    layoutChoice->addItems({QStringLiteral("横排"), QStringLiteral("竖排")});
    scriptLabel = new QLabel(QStringLiteral("文字："), this);
    scriptLabel->setObjectName(QStringLiteral("scriptLabel"));
    scriptChoice = new QComboBox(this);
    scriptChoice->setObjectName(QStringLiteral("scriptChoice"));
    scriptChoice->addItems(
        {QStringLiteral("原文"), QStringLiteral("简体"), QStringLiteral("繁体")});
    formatLabel->setBuddy(formatChoice);
    layoutLabel->setBuddy(layoutChoice);
    scriptLabel->setBuddy(scriptChoice);

    okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);

    // The hidden label keeps the decoded background picture, so a background that can't be decoded
    // is reported as soon as its template is chosen.
    backgroundHolder = new QLabel(this);
    backgroundHolder->setObjectName(QStringLiteral("backgroundHolder"));
    backgroundHolder->hide();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(templateListFrame, 1);
    top->addWidget(previewFrame, 0, Qt::AlignTop);
    layout->addLayout(top, 0, 0, 1, 3);
    layout->setRowMinimumHeight(1, 4);
    layout->addWidget(pathLabel, 2, 0);
    layout->addWidget(pathEdit, 2, 1);
    layout->addWidget(choosePathButton, 2, 2);
    layout->addWidget(messageLabel, 3, 0);
    layout->addWidget(messageEdit, 3, 1, 1, 2);
    layout->addWidget(titleLabel, 4, 0);
    layout->addWidget(titleEdit, 4, 1, 1, 2);
    layout->setRowStretch(5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(formatLabel);
    buttons->addWidget(formatChoice);
    buttons->addSpacing(4);
    buttons->addWidget(layoutLabel);
    buttons->addWidget(layoutChoice);
    buttons->addSpacing(4);
    buttons->addWidget(scriptLabel);
    buttons->addWidget(scriptChoice);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons, 6, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    connect(templateList, &QListWidget::currentRowChanged, this, [this] { onTemplateChosen(); });
    connect(choosePathButton, &QPushButton::clicked, this, [this] { onChoosePath(); });
    connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancelButton, &QPushButton::clicked, this, &EbookExportDialog::reject);
    connect(formatChoice, &QComboBox::currentIndexChanged, this, [this] { onFormatChosen(); });
    // Called once here so the visible fields match the initial executable format, with the layout
    // choice hidden.
    onFormatChosen();
}

EbookFormat EbookExportDialog::format() const {
    // Index 1 is EPUB; any other index, including -1 for no selection, means the executable
    // e-book.
    return formatChoice->currentIndex() == 1 ? EbookFormat::Epub : EbookFormat::Executable;
}

BookScript EbookExportDialog::script() const {
    switch (scriptChoice->currentIndex()) {
    case 1:
        return BookScript::Simplified;
    case 2:
        return BookScript::Traditional;
    default:
        return BookScript::Original;
    }
}

void EbookExportDialog::onFormatChosen() {
    // The layout is the EPUB book's; the start message is shown only by the
    // executable e-book.
    const bool epub = format() == EbookFormat::Epub;
    layoutLabel->setVisible(epub);
    layoutChoice->setVisible(epub);
    messageLabel->setVisible(!epub);
    messageEdit->setVisible(!epub);
    // Switching format swaps the path's suffix between ".exe" and the EPUB one, leaving any other
    // suffix as typed.
    pathEdit->setText(PathForFormat(pathEdit->text(), format()));
}

void EbookExportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The template list is filled once, at the first show, not at every show.
    if (!m_shown) {
        m_shown = true;
        fillOnShow();
    }
}

void EbookExportDialog::fillOnShow() {
    templateList->clear();
    std::vector<QString> names;
    std::error_code error;
    // A missing or unreadable templates folder gives an empty list; an error during the listing
    // stops it with the names found so far.
    for (std::filesystem::directory_iterator it(m_services.templatesFolder, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // Entries whose type can't be read are skipped.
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
        templateList->addItem(name);
    }
    if (templateList->count() > 0) {
        templateList->setCurrentRow(0); // shows it (onTemplateChosen)
    }
}

void EbookExportDialog::onTemplateChosen() {
    const QListWidgetItem* item = templateList->currentItem();
    if (item == nullptr) {
        return;
    }
    const std::filesystem::path folder =
        m_services.templatesFolder / platform::ToPath(item->text());
    // Emptied so the panes load the new template's pictures; this also drops the pictures of
    // earlier templates.
    m_paneCache.clear();

    // Only a frame file that exists is taken into `m_framePath` and shown in the strips.
    const std::filesystem::path frame = storage::ResolvePath(folder, kFramePicture);
    if (isFile(frame)) {
        m_framePath = frame;
        try {
            showFrame(LoadJpegImage(frame));
        } catch (const std::exception& error) {
            m_services.prompts.error(QString::fromUtf8(error.what()));
            // After a frame that can't be decoded, the background is not loaded and the panes are
            // not repainted.
            return;
        }
    }

    const std::filesystem::path background = storage::ResolvePath(folder, kBackgroundPicture);
    // Set before the check, so the panes never paint the previous template's background;
    // paintTiled skips a path that is no file.
    m_backgroundPath = background;
    try {
        if (!isFile(background)) {
            throw storage::IoError("电子书界面的背景图片“" + storage::DisplayPath(background) +
                                   "”不存在");
        }
        backgroundHolder->setPixmap(QPixmap::fromImage(LoadJpegImage(background)));
    } catch (const std::exception& error) {
        m_services.prompts.error(QString::fromUtf8(error.what()));
        return;
    }
    // The page pane tiles the same background picture as the chapter pane.
    m_editPanePath = background;
    listPreview->update();
    pagePreview->update();
}

void EbookExportDialog::showFrame(const QImage& picture) {
    const QPixmap pixmap = QPixmap::fromImage(picture);
    for (QLabel* strip : {frameTop, frameLeft, frameRight, frameBottom}) {
        strip->setPixmap(pixmap);
    }
}

void EbookExportDialog::paintListPreview(QPainter& painter) {
    paintTiled(painter, m_backgroundPath);
}

void EbookExportDialog::paintPagePreview(QPainter& painter) {
    paintTiled(painter, m_editPanePath);
}

void EbookExportDialog::paintTiled(QPainter& painter, const std::filesystem::path& path) {
    if (!isFile(path)) {
        return;
    }
    // A path is decoded once; an undecodable file is cached as a null image, so a repaint does not
    // try it again.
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
        // drawTiledPixmap repeats the picture from the pane's top-left corner until the whole
        // rectangle is covered.
        painter.drawTiledPixmap(QRect(0, 0, pane->width(), pane->height()),
                                QPixmap::fromImage(cached->second));
    }
}

bool EbookExportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pathEdit && event->type() == QEvent::MouseButtonDblClick) {
        onChoosePath();
        // Consuming the double-click keeps the line edit from also selecting a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EbookExportDialog::onChoosePath() {
    // Ignored while a book is written: events still run then, so a click could otherwise open the
    // chooser.
    if (m_writing) {
        return;
    }
    const bool epub = format() == EbookFormat::Epub;
    // The chooser starts at the desktop folder, with the filter of the chosen format.
    QString chosen = m_services.fileDialogs.saveFileName(
        QString::fromUtf8(kChooserTitle), m_services.desktopFolder, QString(),
        QString::fromUtf8(epub ? kEpubChooserFilter : kChooserFilter));
    if (chosen.isEmpty()) {
        return;
    }
    // An EPUB book's name gets its suffix when it has none; the executable
    // e-book's name is used as typed.
    if (epub && QFileInfo(chosen).suffix().isEmpty()) {
        chosen += QStringLiteral(".") + kEpubSuffix;
    }
    pathEdit->setText(chosen);
}

void EbookExportDialog::onOk() {
    if (m_writing) {
        return; // a second OK while the first one writes
    }
    // Converting to simplified or traditional script needs the conversion support; without it
    // nothing is written and the dialog stays open.
    if (script() != BookScript::Original && !storage::ScriptSupportAvailable()) {
        m_services.prompts.error(QString::fromUtf8(storage::ScriptSupportError()));
        return;
    }
    if (format() == EbookFormat::Epub) {
        writeEpub();
    } else {
        writeExecutable();
    }
}

void EbookExportDialog::writeEpub() {
    const QString output = pathEdit->text();
    if (output.isEmpty()) {
        m_services.prompts.information(QString::fromUtf8(kNoOutputText));
        return;
    }
    const std::filesystem::path path = platform::ToPath(output);
    std::error_code error;
    // symlink_status counts a dangling link as existing. A status that can't be read yields a type
    // other than not_found, so it too is treated as existing and the user is asked.
    const bool exists = std::filesystem::symlink_status(path, error).type() !=
                        std::filesystem::file_type::not_found;
    // Nothing is replaced unless the user says so; "no" keeps the dialog
    // open to choose another file.
    if (exists && !m_services.prompts.confirm(ReplaceExistingText(output))) {
        return;
    }

    EpubOptions options;
    // The title is trimmed and passed as UTF-8 via toStdString.
    options.title = titleEdit->text().trimmed().toStdString();
    options.layout =
        layoutChoice->currentIndex() == 1 ? EpubLayout::Vertical : EpubLayout::Horizontal;
    options.script = script();
    // file_size reports an error for an empty or missing frame path; a missing, unreadable or
    // over-16-MiB frame leaves coverJpeg empty.
    const std::uintmax_t coverSize = std::filesystem::file_size(m_framePath, error);
    if (isFile(m_framePath) && !error && coverSize <= kMaxCoverBytes) {
        try {
            options.coverJpeg = storage::ReadFileBytes(m_framePath);
        } catch (const std::exception&) {
            // A frame picture that cannot be read: the plain cover.
        }
    }
    // The book's modified time is the library file's last write time converted to Unix seconds
    // through file_clock::to_sys; with no library file or any error it is the current time.
    const auto stamp = std::filesystem::last_write_time(m_library.libraryFile, error);
    options.modified = m_library.libraryFile.empty() || error
                           ? QDateTime::currentSecsSinceEpoch()
                           : std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::file_clock::to_sys(stamp).time_since_epoch())
                                 .count();

    bool written = false;
    try {
        FlagScope writing(m_writing);
        platform::WaitCursor cursor;
        // Written on a worker: the windows keep painting while the book of a
        // large library is made (up to a second). Nothing changes the library
        // meanwhile: the dialog is modal and ignores its own buttons while
        // it writes.
        std::future<bool> job = std::async(std::launch::async, [&] {
            return ExportEpub(m_library.library, options, path, exists);
        });
        // Events run at least once before the first wait, and letEventsRun throttles them to one
        // pass per 15 ms.
        do {
            letEventsRun();
        } while (job.wait_for(std::chrono::milliseconds(kWorkerPollMs)) !=
                 std::future_status::ready);
        // get rethrows an exception from the worker; by the time the catch runs, the FlagScope has
        // already cleared `m_writing`.
        written = job.get(); // an error of the worker is thrown here
    } catch (const std::exception& failure) {
        m_services.prompts.error(QString::fromUtf8(failure.what()));
        return;
    }
    if (!written) {
        // Something took the name while the book was written.
        m_services.prompts.error(QStringLiteral("文件：[") + output +
                                 QStringLiteral("] 已经存在，电子书没有写出，请重新选择。"));
        return;
    }
    m_writtenPath = output;
    accept();
}

void EbookExportDialog::writeExecutable() {
    ExportRequest request;
    request.output = platform::ToPath(pathEdit->text());
    request.readerStub = m_services.readerStub;
    request.framePicture = m_framePath;
    request.backgroundPicture = m_backgroundPath;
    // Title, start message and library name are stored as GB18030 bytes for the executable e-book.
    request.book.title = toStored(titleEdit->text());
    request.book.startMessage = toStored(messageEdit->text());
    request.book.libraryName = toStored(m_library.libraryName);
    request.book.library = &m_library.library;
    // The entry count is the number of rows in the entry list when the dialog was opened.
    request.book.entryCount = m_library.entryRows;
    request.book.script = script();

    ExportResult result;
    {
        FlagScope writing(m_writing);
        platform::WaitCursor cursor;
        // Invalidating the timer makes the first callback from ExportEbook process events at once.
        m_sinceEvents.invalidate();
        result = ExportEbook(request, m_library.scratch, [this] { letEventsRun(); });
    }
    switch (result.outcome) {
    case ExportOutcome::Written:
        m_writtenPath = pathEdit->text();
        accept();
        return;
    case ExportOutcome::OutputExists:
        // Yes opens the chooser for another path and keeps the dialog open; no closes it, which
        // works here because `m_writing` was cleared when the scope above ended.
        if (m_services.prompts.confirm(OutputExistsText(pathEdit->text()))) {
            onChoosePath();
        } else {
            reject();
        }
        return;
    case ExportOutcome::StubMissing:
        // Yes closes the dialog; no keeps it open.
        if (m_services.prompts.confirm(
                StubMissingText(platform::FromPath(m_services.readerStub)))) {
            reject();
        }
        return;
    case ExportOutcome::NoOutput:
        // Nothing was written: the user is told what is missing.
        m_services.prompts.information(QString::fromUtf8(kNoOutputText));
        return;
    case ExportOutcome::Failed:
        return; // nothing is left behind; the dialog stays open
    }
}

void EbookExportDialog::letEventsRun() {
    // An invalid timer runs events at once; otherwise they run only once 15 ms have passed since
    // the last run. Example: calls at 0, 5 and 16 ms run events at 0 and 16.
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= kEventSliceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_sinceEvents.start();
    }
}

void EbookExportDialog::reject() {
    // Escape and 取消 are ignored while a book is written.
    if (!m_writing) {
        QDialog::reject();
    }
}

void EbookExportDialog::closeEvent(QCloseEvent* event) {
    if (m_writing) {
        // The window's close button is ignored while a book is written.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace workbench
