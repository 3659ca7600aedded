// The style-sheet editor in a working folder of its own: listing the "qss"
// folder, loading a sheet whatever the case of its file name, the Apply
// button's state, the widget style, and saving through the file dialog
// stand-in, also where nothing can be written.

#include "controlpanel/StyleSheetEditor.h"
#include "support/Fifo.h"
#include "support/RecordingPrompts.h"
#include "support/SharedGuiApplication.h"
#include "support/TempDir.h"

#include <QDir>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>
#include <unistd.h>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace Zuvion;

namespace {

class StyleEditorTest : public ::testing::Test {
protected:
    void TearDown() override {
        editor.reset();
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(originalStyle));
    }
    void open() {
        editor = std::make_unique<StyleSheetEditor>(prompts, files);
        editor->show();
    }
    void sheet(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir.path() / "qss");
        ZuvTest::writeFile(dir.file("qss/" + name), text);
    }
    QStringList listed() {
        QStringList names;
        for (int i = 0; i < ui().styleSheetCombo->count(); ++i)
            names.append(ui().styleSheetCombo->itemText(i));
        return names;
    }
    // Picks an entry of a closed combo box with the keyboard, as the user can.
    static void choose(QComboBox* combo, const QString& entry) {
        combo->setFocus();
        const int target = combo->findText(entry);
        ASSERT_GE(target, 0) << entry.toStdString();
        // Up to the first entry, then down to the target: each step that
        // moves activates an entry.
        for (int i = 0; i < combo->count(); ++i)
            QTest::keyClick(combo, Qt::Key_Up);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    Ui::StyleSheetEditor& ui() { return editor->form(); }

    QApplication& app = ZuvTest::sharedGuiApplication();
    const QString originalStyle = QApplication::style()->objectName();
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    ZuvTest::RecordingPrompts prompts;
    ZuvTest::ScriptedFileChooser files;
    std::unique_ptr<StyleSheetEditor> editor;
};

TEST_F(StyleEditorTest, WithoutASheetFolderTheListStaysEmptyAndTheStyleStillChanges) {
    open();
    EXPECT_EQ(editor->windowTitle(), "Style Editor");
    EXPECT_EQ(ui().styleSheetCombo->count(), 0);
    EXPECT_TRUE(ui().styleSheetCombo->isEnabled());
    EXPECT_TRUE(ui().styleTextEdit->toPlainText().isEmpty()) << "nothing is loaded at start";
    EXPECT_FALSE(ui().applyButton->isEnabled());
    // The current style is selected by its listed name.
    EXPECT_EQ(ui().styleCombo->currentText().toLower(), originalStyle);

    const QString other = originalStyle == "fusion" ? "Windows" : "Fusion";
    choose(ui().styleCombo, other);
    EXPECT_EQ(QApplication::style()->objectName(), other.toLower());
}

TEST_F(StyleEditorTest, UnderAnApplicationSheetNoStyleIsSelectedAndTheSheetStays) {
    // The style is then the sheet's own, whose name lists no style.
    qApp->setStyleSheet("QLabel { color: red; }");
    open();
    EXPECT_EQ(ui().styleCombo->currentIndex(), -1);
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color: red; }") << "nothing is applied at start";
}

TEST_F(StyleEditorTest, AnEmptyFolderListsThatItHasNoSheets) {
    std::filesystem::create_directories(dir.path() / "qss");
    ZuvTest::writeFile(dir.file("qss/readme.txt"), "not a sheet");
    open();
    EXPECT_EQ(listed(), QStringList{"[No stylesheets found]"});
    EXPECT_FALSE(ui().styleSheetCombo->isEnabled());
}

// Mended: on a file system that keeps case, a sheet listed as Dark comes
// from Dark.qss when there is no dark.qss, and from dark.qss when there is.
TEST_F(StyleEditorTest, ASheetIsListedByNameAndLoadedWhateverTheCaseOfItsFile) {
    sheet("Dark.qss", "QWidget { background: #202020; }");
    sheet("aqua.qss", "QWidget { background: aqua; }");
    sheet("Bright.QSS", "ignored");
    open();
    EXPECT_EQ(listed(), (QStringList{"aqua", "Dark"}));
    EXPECT_TRUE(ui().styleSheetCombo->isEnabled());

    choose(ui().styleSheetCombo, "Dark");
    EXPECT_EQ(ui().styleTextEdit->toPlainText(), "QWidget { background: #202020; }");
    EXPECT_EQ(qApp->styleSheet(), "QWidget { background: #202020; }");
    EXPECT_FALSE(ui().applyButton->isEnabled());

    sheet("dark.qss", "QWidget { background: black; }");
    editor->loadStyleSheet("Dark");
    EXPECT_EQ(qApp->styleSheet(), "QWidget { background: black; }");

    // A sheet that cannot be read empties the editor and the application's sheet.
    editor->loadStyleSheet("gone");
    EXPECT_TRUE(ui().styleTextEdit->toPlainText().isEmpty());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(StyleEditorTest, EditingEnablesApplyAndApplyingLoadingOrAStyleDisableIt) {
    sheet("another.qss", "QLabel { color: gray; }");
    sheet("plain.qss", "QLabel { color: blue; }");
    open();
    ui().styleTextEdit->setFocus();
    QTest::keyClicks(ui().styleTextEdit, "QPushButton { color: green; }");
    EXPECT_TRUE(ui().applyButton->isEnabled());
    QTest::mouseClick(ui().applyButton, Qt::LeftButton);
    EXPECT_EQ(qApp->styleSheet(), "QPushButton { color: green; }");
    EXPECT_FALSE(ui().applyButton->isEnabled());

    QTest::keyClicks(ui().styleTextEdit, " ");
    ASSERT_TRUE(ui().applyButton->isEnabled());
    choose(ui().styleSheetCombo, "plain");
    EXPECT_FALSE(ui().applyButton->isEnabled());

    QTest::keyClicks(ui().styleTextEdit, " ");
    ASSERT_TRUE(ui().applyButton->isEnabled());
    choose(ui().styleCombo, originalStyle == "fusion" ? "Windows" : "Fusion");
    EXPECT_FALSE(ui().applyButton->isEnabled());
}

TEST_F(StyleEditorTest, SaveAsWritesTheTextAndListsANewSheetOfTheFolder) {
    sheet("base.qss", "QLabel {}");
    open();
    ui().styleTextEdit->setPlainText("QFrame { border: 1px solid gray; }");
    files.names = {"qss/Mine.qss"};
    QTest::mouseClick(ui().saveAsButton, Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].caption, "Save As");
    EXPECT_EQ(files.requests[0].directory, "qss/stylesheet.qss");
    EXPECT_EQ(files.requests[0].filter, "Qt Stylesheet Files (*.qss)");
    EXPECT_EQ(ZuvTest::readFile(dir.file("qss/Mine.qss")), "QFrame { border: 1px solid gray; }");
    EXPECT_EQ(listed(), (QStringList{"base", "Mine"}));
    choose(ui().styleSheetCombo, "Mine");
    EXPECT_EQ(qApp->styleSheet(), "QFrame { border: 1px solid gray; }");

    // Elsewhere: the list is rebuilt with the same names; cancelled: nothing.
    files.names = {QString::fromStdString(dir.file("elsewhere.qss")), QString()};
    QTest::mouseClick(ui().saveAsButton, Qt::LeftButton);
    QTest::mouseClick(ui().saveAsButton, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{"base", "Mine"}));
    EXPECT_TRUE(prompts.boxes.empty());
}

// A FIFO or a link to a device among the sheets would hold the window in
// its open: only regular files are listed, and a sheet that is none loads
// as an empty one at once.
TEST_F(StyleEditorTest, SpecialFilesAreNeitherListedNorWaitedFor) {
    sheet("plain.qss", "QLabel {}");
    ZuvTest::makeFifo(dir.file("qss/pipe.qss"));
    std::filesystem::create_symlink("/dev/zero", dir.path() / "qss" / "device.qss");
    std::filesystem::create_symlink("plain.qss", dir.path() / "qss" / "linked.qss");
    open();
    EXPECT_EQ(listed(), (QStringList{"linked", "plain"}));
    ui().styleTextEdit->setPlainText("QLabel { color: red; }");
    // The widgets belong to this thread: a guard thread plays the writer
    // should the load still wait after a few seconds.
    std::atomic<bool> loaded{false};
    std::atomic<bool> rescued{false};
    std::thread guard([&] {
        for (int wait = 0; wait < 500 && !loaded; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!loaded) {
            rescued = true;
            const int fd = ::open(dir.file("qss/pipe.qss").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    editor->loadStyleSheet("pipe");
    loaded = true;
    guard.join();
    EXPECT_FALSE(rescued) << "the load waited for a writer";
    EXPECT_TRUE(ui().styleTextEdit->toPlainText().isEmpty());
    editor->loadStyleSheet("device");
    EXPECT_TRUE(ui().styleTextEdit->toPlainText().isEmpty());
}

// Text outside Latin-1 is saved as UTF-8, not as '?', and loads back as it
// was; an older sheet of Latin-1 bytes still loads.
TEST_F(StyleEditorTest, SheetsAreSavedAsUtf8AndLatin1SheetsStillLoad) {
    open();
    const QString text =
        QString::fromUtf8("QLabel { qproperty-text: \"Gr\u00fc\u00dfe \u65e5\u672c \u20ac\"; }");
    ui().styleTextEdit->setPlainText(text);
    std::filesystem::create_directories(dir.path() / "qss");
    files.names = {"qss/Words.qss"};
    QTest::mouseClick(ui().saveAsButton, Qt::LeftButton);
    EXPECT_EQ(ZuvTest::readFile(dir.file("qss/Words.qss")), text.toUtf8().toStdString());
    ui().styleTextEdit->clear();
    editor->loadStyleSheet("Words");
    EXPECT_EQ(ui().styleTextEdit->toPlainText(), text);

    sheet("old.qss", "QLabel { qproperty-text: \"caf\xe9\"; }");
    editor->loadStyleSheet("old");
    EXPECT_EQ(ui().styleTextEdit->toPlainText(),
              QString::fromUtf8("QLabel { qproperty-text: \"caf\u00e9\"; }"));
}

TEST_F(StyleEditorTest, ASaveThatCannotBeWrittenIsReportedAndChangesNothing) {
    open();
    ui().styleTextEdit->setPlainText("QLabel {}");
    const QString name = QString::fromStdString(dir.file("missing/sheet.qss"));
    files.names = {name};
    QTest::mouseClick(ui().saveAsButton, Qt::LeftButton);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompts.boxes[0].title, "Error in saving stylesheet");
    EXPECT_EQ(prompts.boxes[0].text, "Cannot write stylesheet into file " + name);
    EXPECT_FALSE(QDir(QString::fromStdString(dir.file("missing"))).exists());
    EXPECT_EQ(ui().styleSheetCombo->count(), 0);
}

} // namespace
