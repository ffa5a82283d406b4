// EbookExportDialog, the export options dialog: the user picks an e-book template
// (previewed as the reader's frame and background), an output file, a book
// title and a start message; OK writes the e-book (ebook/ebookexport.h).
// The format choice makes an EPUB book instead (ebook/epub.h): then the
// layout (横排 / 竖排) applies, the start message does not, and the
// template's frame picture is the cover. Both formats take the script
// choice (原文 / 简体 / 繁体).
// Handlers keep the dialog's names (fillOnShow, onTemplateChosen,
// paintListPreview, paintPagePreview, onChoosePath, onOk).
#pragma once

#include "ebook/bookscript.h"
#include "storage/container.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QSplitter;

namespace platform {
class FileDialogs;
class Prompts;
} // namespace platform

namespace workbench {

/// What the dialog needs from outside.
struct EbookExportServices {
    platform::Prompts& prompts;
    platform::FileDialogs& fileDialogs;
    /// Where the file chooser starts (the user's desktop; may be empty).
    QString desktopFolder;
    /// The templates folder "QmSystem\ExeBook" and the reader stub
    /// "QmSystem\sYstem\LumarchBook.dll", resolved in the program folder.
    std::filesystem::path templatesFolder;
    std::filesystem::path readerStub;
};

/// The library being exported, from the main window.
struct EbookExportLibrary {
    const storage::Container& library; ///< StringList
    std::size_t entryRows;             ///< rows of the entry list
    QString libraryName;               ///< the name selected in the library selector
    storage::Container& scratch;       ///< StringListCopy1, left empty by an export
    /// The library's file: its modification time dates an EPUB book (empty:
    /// the time of the export).
    std::filesystem::path libraryFile = {};
};

/// What the dialog writes.
enum class EbookFormat {
    Executable, ///< 可执行电子书: the reader with the book appended
    Epub,       ///< EPUB
};

/// A control that paints through a handler (the preview panes).
class PaintBox final : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> onPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The title and filter of the output chooser.
inline constexpr const char* kChooserTitle = "导出电子书：";
inline constexpr const char* kChooserFilter = "电子书[*.exe]|*.exe";
inline constexpr const char* kEpubChooserFilter = "EPUB电子书[*.epub]|*.epub";
/// The suffix an EPUB book's name gets when the chosen name has none.
inline constexpr const char* kEpubSuffix = "epub";

/// `path` with the suffix of `format` in place of the other format's suffix
/// (".exe" and ".epub", in any letter case); any other path unchanged.
QString PathForFormat(const QString& path, EbookFormat format);

/// The question when something is at the output path, and the message when
/// the reader stub is missing ("\r" is one carriage return).
QString OutputExistsText(const QString& output);
QString StubMissingText(const QString& stub);
/// The question before an EPUB book replaces the file at `output`.
QString ReplaceExistingText(const QString& output);

class EbookExportDialog final : public QDialog {
    Q_OBJECT
public:
    EbookExportDialog(EbookExportServices services, EbookExportLibrary library, QWidget* owner);
    ~EbookExportDialog() override;

    // Handlers.
    void fillOnShow();
    void onTemplateChosen();
    void paintListPreview(QPainter& painter);
    void paintPagePreview(QPainter& painter);
    void onChoosePath();
    void onOk();
    void onFormatChosen();
    /// The file the last 确定 wrote; empty until one was written.
    const QString& writtenPath() const { return m_writtenPath; }
    /// The format chosen, the script chosen.
    EbookFormat format() const;
    ebook::BookScript script() const;

    /// The frame picture path (empty until a template with "1.jpg" has been
    /// shown), the background picture path (the e-book's and the left
    /// pane's) and the right pane's picture path.
    const std::filesystem::path& framePicturePath() const { return m_framePath; }
    const std::filesystem::path& backgroundPicturePath() const { return m_backgroundPath; }
    const std::filesystem::path& editPanePicturePath() const { return m_editPanePath; }
    /// True while OK writes an e-book; OK, the chooser and closing are ignored.
    bool isWriting() const { return m_writing; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void showFrame(const QImage& picture);
    /// Tiles the picture at `path` over `painter`'s device, when `path` names
    /// a file holding a picture; otherwise draws nothing.
    void paintTiled(QPainter& painter, const std::filesystem::path& path);
    /// Lets the window paint and take input during a long export, about once
    /// per frame (the first call of an export always does).
    void letEventsRun();
    void writeExecutable();
    void writeEpub();

    EbookExportServices m_services;
    EbookExportLibrary m_library;
    std::filesystem::path m_framePath;
    std::filesystem::path m_backgroundPath;
    std::filesystem::path m_editPanePath;
    /// Decoded pane pictures by path, until the next template is shown.
    std::map<std::filesystem::path, QImage> m_paneCache;
    bool m_shown = false;
    bool m_writing = false;
    QString m_writtenPath;
    QElapsedTimer m_sinceEvents;

    // Controls, top to bottom.
    QWidget* templateListFrame = nullptr;
    QLabel* templateListCaption = nullptr;
    QListWidget* templateList = nullptr;
    QWidget* previewFrame = nullptr;
    QLabel* frameTop = nullptr;
    QLabel* frameLeft = nullptr;
    QLabel* frameRight = nullptr;
    QLabel* frameBottom = nullptr;
    QSplitter* previewSplitter = nullptr;
    PaintBox* listPreview = nullptr;
    PaintBox* pagePreview = nullptr;
    QLabel* pathLabel = nullptr;
    QLineEdit* pathEdit = nullptr;
    QPushButton* choosePathButton = nullptr;
    QLabel* messageLabel = nullptr;
    QLineEdit* messageEdit = nullptr;
    QLabel* titleLabel = nullptr;
    QLineEdit* titleEdit = nullptr;
    QLabel* formatLabel = nullptr;
    QComboBox* formatChoice = nullptr;
    QLabel* layoutLabel = nullptr;
    QComboBox* layoutChoice = nullptr;
    QLabel* scriptLabel = nullptr;
    QComboBox* scriptChoice = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* backgroundHolder = nullptr;
};

} // namespace workbench
