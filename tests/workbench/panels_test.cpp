// The category bar and the search panel on their own, offscreen: the numbers
// a click reports, the relabelled captions, and the search panel's use of its
// host (when it starts, what it hands over, 转到).
#include "collectionbuilder.h"
#include "isolatedtestmain.h"
#include "storage/textcodec.h"
#include "workbench/categorybar.h"
#include "workbench/searchpanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <array>
#include <string>

using workbench::CategoryBar;
using workbench::SearchPanel;
using workbench::SearchPanelHost;

namespace {

/// A host that records what the panel asks of it.
struct RecordingHost {
    // Read through the host's busy callback every time the panel asks, so a test can flip it
    // between calls to start() or goTo().
    bool busy = false;
    // Starts true, so the search-view check never holds start() back unless a test clears this
    // flag.
    bool searchView = true;
    // Copied into each SearchRequest the panel asks for; it stays empty in tests that never get as
    // far as a real search.
    std::filesystem::path root;
    // Counts entries into the guarded callback; a count of zero after start() shows the panel
    // stopped before any guarded work.
    int guardedCalls = 0;
    int clears = 0;
    int listings = 0;
    QStringList errors;
    QStringList goTos;
    /// The titles of the results handed over last (UTF-8).
    std::vector<std::string> listedTitles;

    // Every callback captures this, so the RecordingHost must outlive any panel built from the
    // result. Progress, done and status callbacks do nothing; the others count calls or record
    // what they receive.
    SearchPanelHost host() {
        SearchPanelHost h;
        h.busy = [this] { return busy; };
        h.searchViewShown = [this] { return searchView; };
        h.request = [this] {
            workbench::SearchRequest request;
            request.collectionRoot = root;
            return request;
        };
        h.clearResults = [this] { ++clears; };
        h.showProgress = [](const QString&) {};
        h.showDone = [](const QString&) {};
        h.clearStatus = [] {};
        // Clears listedTitles on each listing instead of appending, so after a run it holds only
        // the last search's titles, converted from GB18030 to UTF-8 for comparison with literals.
        h.listResults = [this](workbench::SearchOutcome outcome, workbench::SearchQuery) {
            ++listings;
            listedTitles.clear();
            for (const workbench::SearchHit& hit : outcome.hits) {
                listedTitles.push_back(storage::Gb18030ToUtf8(hit.title));
            }
            // Reports half of outcome.results' count back to the panel.
            return int(outcome.results.GetCount() / 2);
        };
        h.showError = [this](const QString& message) { errors << message; };
        // Runs the work at once and reports success every time, so whatever the panel does inside
        // guarded work finishes before start() returns.
        h.guarded = [this](const std::function<void()>& work) {
            ++guardedCalls;
            work();
            return true;
        };
        h.goTo = [this](const QString& term) { goTos << term; };
        return h;
    }
};

} // namespace

class PanelsTest : public QObject {
    Q_OBJECT
private slots:
    // Clicking favourites and then search emits categoryClicked with 6 and then 20. number() maps
    // a button back to its category and gives -1 for a button the bar does not own; button() gives
    // nullptr for an unused number such as 11.
    void categoryBarReportsTheNumberOfTheButtonClicked() {
        CategoryBar bar;
        QSignalSpy clicked(&bar, &CategoryBar::categoryClicked);
        bar.findChild<QToolButton*>(QStringLiteral("favouritesButton"))->click();
        bar.findChild<QToolButton*>(QStringLiteral("searchButton"))->click();
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.at(0).at(0).toInt(), 6);
        QCOMPARE(clicked.at(1).at(0).toInt(), 20);
        QCOMPARE(bar.number(bar.button(7)), 7);
        QToolButton stranger;
        QCOMPARE(bar.number(&stranger), -1);
        QVERIFY(bar.button(11) == nullptr);
    }

    // Button 9 starts checked. check() moves the single check mark, and an unknown number such as
    // 15 leaves the current one in place.
    void categoryBarStartsWithTheUserButtonPressedAndChecksOneAtATime() {
        CategoryBar bar;
        QVERIFY(bar.button(9)->isChecked());
        bar.check(3);
        QVERIFY(bar.button(3)->isChecked());
        QVERIFY(!bar.button(9)->isChecked());
        bar.check(15); // no such button: nothing changes
        QVERIFY(bar.button(3)->isChecked());
    }

    void categoryBarRelabelsOnlyTheGivenCaptions() {
        CategoryBar bar;
        // An empty string in any of the four slots keeps that slot's default caption. Here slots 1
        // and 3 change, and they land on buttons 4 and 5, as the text checks below show.
        bar.relabel({"", "我的扩展", "", "课本"});
        const std::array<std::string, 4> expected{"诗词库", "我的扩展", "用户库", "课本"};
        QVERIFY(bar.relabelledCaptions() == expected);
        QCOMPARE(bar.button(4)->text(), QStringLiteral("我的扩展"));
        QCOMPARE(bar.button(5)->text(), QStringLiteral("课本"));
        QCOMPARE(bar.button(1)->text(), QStringLiteral("诗词库"));
        // Every button's caption by its category number, relabelled or not.
        const std::vector<std::string> captions{"诗词库", "经典库", "合集库", "我的扩展", "课本",
                                                "收藏库", "国外库", "名著库", "用户库",   "励志库"};
        // Position i holds category i+1: 我的扩展 at position 3 is button 4, and 用户库 at position 8 is
        // button 9, the third relabel slot.
        QVERIFY(bar.categoryCaptions() == captions);
    }

    // Neither a busy host nor a hidden search view lets start() reach guarded work, and the panel
    // never enters the running state.
    void searchPanelWaitsWhileTheWindowIsBusyOrACategoryIsShown() {
        RecordingHost recording;
        SearchPanel panel(recording.host());
        panel.findChild<QLineEdit*>(QStringLiteral("searchTerm"))->setText(QStringLiteral("明月"));
        // Busy is set only around the first start() and the search view is hidden only for the
        // second, so each check is shown to stop the panel on its own.
        recording.busy = true;
        panel.start();
        recording.busy = false;
        recording.searchView = false;
        panel.start();
        QCOMPARE(recording.guardedCalls, 0);
        QVERIFY(!panel.running());
    }

    // The whitespace-only term is trimmed inside the guarded step, which is why guardedCalls is 1.
    // The panel then stops before clearing results, so clears stays 0 and nothing is left running.
    void searchPanelTrimsTheTermAndIgnoresABlankOne() {
        RecordingHost recording;
        SearchPanel panel(recording.host());
        auto* term = panel.findChild<QLineEdit*>(QStringLiteral("searchTerm"));
        term->setText(QStringLiteral(" \t "));
        panel.start();
        QCOMPARE(recording.guardedCalls, 1);
        QCOMPARE(term->text(), QString());
        QCOMPARE(recording.clears, 0);
        QVERIFY(!panel.running());
    }

    void searchPanelRunsAndHandsTheOutcomeToTheHost() {
        QTemporaryDir root; // no catalog: the search ends at once, without results
        RecordingHost recording;
        recording.root = root.path().toStdString();
        SearchPanel panel(recording.host());
        auto* term = panel.findChild<QLineEdit*>(QStringLiteral("searchTerm"));
        auto* stop = panel.findChild<QPushButton*>(QStringLiteral("searchStopButton"));
        auto* goTo = panel.findChild<QPushButton*>(QStringLiteral("searchGoToButton"));
        term->setText(QStringLiteral("  明月 "));
        // The start button is clicked instead of calling start(), which shows the button reaches
        // the same path: the term is trimmed and results are cleared once.
        panel.findChild<QPushButton*>(QStringLiteral("searchStartButton"))->click();
        QCOMPARE(term->text(), QStringLiteral("明月"));
        QCOMPARE(recording.clears, 1);
        // Right after start the search is still running, with stop enabled. Its outcome arrives
        // later through the event loop, hence the QTRY_COMPARE that waits for the listing.
        QVERIFY(panel.running());
        QVERIFY(stop->isEnabled());
        QTRY_COMPARE(recording.listings, 1);
        QVERIFY(!panel.running());
        QVERIFY(!stop->isEnabled());
        QVERIFY(!goTo->isEnabled()); // nothing found
        QVERIFY(recording.errors.isEmpty());
    }

    // abandon() ends the running state at once. The 200 ms wait lets a late outcome from the
    // dropped search arrive, and listResults must still not be called.
    void abandoningASearchDropsItsOutcome() {
        QTemporaryDir root;
        RecordingHost recording;
        recording.root = root.path().toStdString();
        SearchPanel panel(recording.host());
        panel.findChild<QLineEdit*>(QStringLiteral("searchTerm"))->setText(QStringLiteral("明月"));
        panel.start();
        QVERIFY(panel.running());
        panel.abandon();
        QVERIFY(!panel.running());
        QTest::qWait(200);
        QCOMPARE(recording.listings, 0);
    }

    // Category 1 has one library and category 2 has two, and each library holds one entry
    // containing 明月. The number of titles found therefore equals the number of libraries in scope.
    void scopeOptionsOfTheCurrentCategoryAndLibrary() {
        QTemporaryDir root;
        collectionbuilder::Collection collection(root.path().toStdString());
        using collectionbuilder::MakeLibrary;
        collection.writeCategory(1, {{"甲", MakeLibrary({{"甲诗", "明月", ""}})}});
        collection.writeCategory(2, {{"乙", MakeLibrary({{"乙诗", "明月", ""}})},
                                     {"丙", MakeLibrary({{"丙诗", "明月", ""}})}});
        RecordingHost recording;
        recording.root = root.path().toStdString();
        SearchPanel panel(recording.host());
        auto* category = panel.findChild<QRadioButton*>(QStringLiteral("searchCurrentCategory"));
        auto* library = panel.findChild<QRadioButton*>(QStringLiteral("searchCurrentLibrary"));
        auto* count = panel.findChild<QLabel*>(QStringLiteral("searchLibraryCount"));
        // Nothing shown before the search view: both options are off.
        QVERIFY(!category->isEnabled());
        QVERIFY(!library->isEnabled());
        // Giving a category and a library enables both scoped options and writes the category name
        // and the library name into their captions.
        panel.setCurrentPlace(2, QStringLiteral("经典库"), QStringLiteral("丙"));
        QVERIFY(category->isEnabled());
        QVERIFY(library->isEnabled());
        QCOMPARE(category->text(), QStringLiteral("在当前类别中搜索（经典库）"));
        QCOMPARE(library->text(), QStringLiteral("在当前库中搜索（丙）"));
        panel.findChild<QLineEdit*>(QStringLiteral("searchTerm"))->setText(QStringLiteral("明月"));

        // Each case checks one option, runs a search and compares the titles found with the
        // library count shown. Waiting for listings to reach before + 1 ties the check to this
        // run's outcome only.
        const struct {
            QRadioButton* option;
            std::vector<std::string> titles;
            QString count;
        } cases[] = {
            {panel.findChild<QRadioButton*>(QStringLiteral("searchAllLibraries")),
             {"甲诗", "乙诗", "丙诗"},
             QStringLiteral("共搜索 3 个库")},
            {category, {"乙诗", "丙诗"}, QStringLiteral("共搜索 2 个库")},
            {library, {"丙诗"}, QStringLiteral("共搜索 1 个库")},
        };
        // The cases run in order on one panel; each setChecked replaces the previous choice within
        // the radio group.
        for (const auto& c : cases) {
            c.option->setChecked(true);
            const int before = recording.listings;
            panel.start();
            QTRY_COMPARE(recording.listings, before + 1);
            QVERIFY(recording.listedTitles == c.titles);
            QCOMPARE(count->text(), c.count);
        }
        // The library shown before is gone: its option is off, and a chosen
        // option that is off gives way to 在诗词库中搜索.
        panel.setCurrentPlace(2, QStringLiteral("经典库"), QString());
        // An empty library name disables the library option, and because that option was the
        // checked one, the check moves to searchPoetryOnly.
        QVERIFY(!library->isEnabled());
        QVERIFY(panel.findChild<QRadioButton*>(QStringLiteral("searchPoetryOnly"))->isChecked());
    }

    // goTo passes the term to the host once; the second call, made while the host is busy, is
    // dropped, so only one 春风 is recorded.
    void goToHandsTheTermToTheHostUnlessBusy() {
        RecordingHost recording;
        SearchPanel panel(recording.host());
        panel.findChild<QLineEdit*>(QStringLiteral("searchTerm"))->setText(QStringLiteral("春风"));
        panel.goTo();
        recording.busy = true;
        panel.goTo();
        QCOMPARE(recording.goTos, QStringList{QStringLiteral("春风")});
    }
};

QM_ISOLATED_TEST_MAIN(PanelsTest)

#include "panels_test.moc"
