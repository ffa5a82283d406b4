// The workbench's dialogs show names and texts from files as plain text: a
// name holding "<img src=…>" shows as written and opens nothing, even when it
// names a FIFO (a watchdog ends the program if a dialog froze on one). A
// question with choices that is closed gives its last answer.
#include "platform/prompts.h"
#include "watchdog.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::Watchdog;

struct Seen {
    bool found = false;
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
};

// Once the dialog is up: finds the label showing `marker`, notes how it
// shows it, paints the dialog and closes it.
void inspectThenClose(const QString& marker, Seen& seen) {
    QTimer::singleShot(0, [marker, &seen] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            inspectThenClose(marker, seen);
            return;
        }
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().contains(marker)) {
                seen.found = true;
                seen.format = label->textFormat();
                seen.shown = label->text();
            }
        }
        dialog->grab();
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
}

} // namespace

class PromptsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_dir =
            std::filesystem::temp_directory_path() / ("qm-prompts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        QCOMPARE(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    }
    void cleanupTestCase() { std::filesystem::remove_all(m_dir); }

    void namesShowAsPlainText_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("error") << 0;
        QTest::newRow("information") << 1;
        QTest::newRow("confirm") << 2;
        QTest::newRow("input box") << 3;
        QTest::newRow("choice") << 4;
    }
    void namesShowAsPlainText() {
        QFETCH(int, kind);
        const QString name = "<img src=" + QString::fromStdString((m_dir / "fifo").string()) +
                             "><img src=/etc/passwd>x";
        const QString text = "库文件“" + name + "”不存在。";
        Watchdog watchdog(30, "the dialog");
        platform::QtPrompts prompts;
        Seen seen;
        inspectThenClose("<img src=", seen);
        switch (kind) {
        case 0:
            prompts.error(text);
            break;
        case 1:
            prompts.information(text);
            break;
        case 2:
            prompts.confirm(text, platform::ConfirmButtons::OkCancel);
            break;
        case 3:
            prompts.inputBox("标题", text, "默认");
            break;
        default:
            // Closing the box chooses the last answer, the one that cancels.
            QCOMPARE(prompts.choose(text, {"另存为新库", "覆盖", "取消"}), 2);
            break;
        }
        QVERIFY(seen.found);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.shown, text);
    }

private:
    std::filesystem::path m_dir;
};

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
