#pragma once
// What a widget test may change of the whole application (its style sheet,
// style, font and palette, the native-window rule that the main window sets,
// and the override cursor) is put back after each
// test, so that the GUI tests of one program pass in any order. The state
// restored is the application's own as it was made, taken before the first
// test that uses it.

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace ZuvTest {

class ApplicationState {
public:
    static ApplicationState current() {
        ApplicationState state;
        state.m_styleSheet = qApp->styleSheet();
        state.m_style = QApplication::style()->objectName();
        state.m_font = QApplication::font();
        state.m_palette = QApplication::palette();
        state.m_noNativeSiblings = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        return state;
    }

    // Sets back only what differs: setting a font or palette that is
    // already in place would still make it an explicitly set one.
    void restore() const {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (qApp->styleSheet() != m_styleSheet)
            qApp->setStyleSheet(m_styleSheet);
        // The style first: a new style brings its own palette.
        if (!m_style.isEmpty() && QApplication::style()->objectName() != m_style)
            QApplication::setStyle(QStyleFactory::create(m_style));
        if (!(QApplication::font() == m_font))
            QApplication::setFont(m_font);
        if (!(QApplication::palette() == m_palette))
            QApplication::setPalette(m_palette);
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, m_noNativeSiblings);
    }

    const QString& styleSheet() const { return m_styleSheet; }
    const QString& style() const { return m_style; }

private:
    QString m_styleSheet;
    QString m_style;
    QFont m_font;
    QPalette m_palette;
    bool m_noNativeSiblings = false;
};

// The listener that restores the state after every test of the program.
class ApplicationStateGuard : public ::testing::EmptyTestEventListener {
public:
    // Takes the state of a newly made application as the one to restore;
    // the application makers call it before a test can change anything.
    static void remember() {
        QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app || baseline().app == app)
            return;
        baseline().app = app;
        baseline().state = ApplicationState::current();
    }

    void OnTestStart(const ::testing::TestInfo&) override { remember(); }

    void OnTestEnd(const ::testing::TestInfo&) override {
        QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (app && baseline().app == app)
            baseline().state.restore();
    }

private:
    struct Baseline {
        QPointer<QApplication> app;
        ApplicationState state;
    };
    static Baseline& baseline() {
        static Baseline kept;
        return kept;
    }
};

inline const bool kApplicationStateGuard = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationStateGuard);
    return true;
}();

} // namespace ZuvTest
