// AboutDialog, the about box: a banner over six pages about the program and its
// makers. Four pages show texts read from QMSystem\System\ (Readzcgs.dll,
// Readzzdh.dll, Readryb.dll, Readhzhb.dll: GB18030 text despite the
// extension); the box always leaves through its statement page (page 2).
#pragma once

#include <QDialog>
#include <QFrame>
#include <filesystem>
#include <string_view>

class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace workbench {

/// The makers' name: the caption of the box, of the button on page 2 and of
/// page 3.
inline constexpr const char* kMakerName = "墨羽工作室";

/// The text files of the about box, below the system folder, and the page
/// each fills (0-based).
struct AboutTextFile {
    const char* file;
    int page;
};
inline constexpr AboutTextFile kAboutTexts[] = {
    {"Readzcgs.dll", 0}, {"Readzzdh.dll", 3}, {"Readryb.dll", 4}, {"Readhzhb.dll", 5}};

/// The lines of a GB18030 text file joined with line breaks; the empty string
/// when the file is missing. A file that exists but cannot be read throws
/// storage::IoError.
QString ReadAboutText(const std::filesystem::path& file);

/// A panel with a caption bar and a close button; closing hides it and
/// reports closed().
class ClosablePanel final : public QFrame {
    Q_OBJECT
public:
    ClosablePanel(const QString& caption, QWidget* body, QWidget* parent = nullptr);
    QToolButton* closeButton() const { return m_close; }

signals:
    void closed(ClosablePanel* panel);

private:
    QToolButton* m_close;
};

class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    /// The text files are looked up below `collectionRoot` first and then
    /// beside the program, whatever the case of their names.
    AboutDialog(std::filesystem::path collectionRoot, std::filesystem::path programFolder,
                QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* MemoGS1 = nullptr;  // page 1: the program
    QPlainTextEdit* MemoSM1 = nullptr;  // page 3: the makers
    QPlainTextEdit* MemoZZ1 = nullptr;  // page 4: the author's words
    QPlainTextEdit* MemoRYB = nullptr;  // page 5: honour roll
    QPlainTextEdit* MemoHZHB = nullptr; // page 6: partners
    QPushButton* OK = nullptr;          // 关闭窗口
    QPushButton* ButtonZCe1 = nullptr;  // 作者
    QPushButton* ButtonSM1 = nullptr;   // the makers' name
    /// The closable panel of each page (page 2 has none: null).
    ClosablePanel* ExPanels[6] = {};

    /// Fills the four text boxes from their files where they exist.
    void LoadTexts();

    void OKClick();
    void ButtonZCe1Click();
    void ButtonSM1Click();
    void ExPanel1Close(ClosablePanel* panel);
    void PageControl1Change(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* makeTextPage(int page, const QString& heading, const QString& panelCaption,
                          QPlainTextEdit*& memo);
    QWidget* makeStatementPage();
    /// The closing rule: closed by 关闭窗口 or from page 2 it may close;
    /// otherwise it shows page 2 and stays.
    bool FormClose();

    std::filesystem::path m_root;
    std::filesystem::path m_programFolder;
    bool m_closedByButton = false;
};

} // namespace workbench
