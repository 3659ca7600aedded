#pragma once
// Answers the control panel's add-user and select-user dialogs as they come
// up, so that a headset's arrival (which asks for its user at once, in a
// dialog that waits) never blocks a test or a benchmark: each dialog gets
// the next queued answer, else Cancel. Every dialog met is recorded with its
// title. Needs a QApplication; GUI thread only.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace ZuvTest {

class UserDialogs {
public:
    using Answer = std::function<void(QDialog*)>;
    struct Met {
        QString name;  // the dialog's object name
        QString title; // its title when it came up
    };

    UserDialogs() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
        m_poll.start(5);
    }

    // The answer for the next user dialog that comes up.
    void then(Answer answer) { m_answers.push_back(std::move(answer)); }
    // An answer that picks `name` on the select-user dialog's list and
    // presses OK.
    static Answer choose(const QString& name) {
        return [name](QDialog* dialog) {
            auto* users = dialog->findChild<QComboBox*>("userList_comboBox");
            users->setCurrentIndex(users->findText(name));
            QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        };
    }
    // Queued answers not used yet.
    size_t pending() const { return m_answers.size(); }
    const std::vector<Met>& met() const { return m_met; }
    void forget() { m_met.clear(); }

    static bool isUserDialog(const QWidget* widget) {
        return widget &&
               (widget->objectName() == "addUserDialog" || widget->objectName() == "selectUserDialog");
    }

private:
    void look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A dialog is answered once each time it runs: an answer may leave it
        // up for the window to close.
        if (!isUserDialog(dialog) || !dialog->isVisible() || m_busy || dialog == m_answered)
            return;
        m_busy = true;
        m_answered = dialog;
        if (!dialog->property(WATCHED).toBool()) {
            dialog->setProperty(WATCHED, true);
            QObject::connect(dialog, &QDialog::finished, &m_poll, [this] { m_answered = nullptr; });
        }
        m_met.push_back({dialog->objectName(), dialog->windowTitle()});
        Answer answer;
        if (!m_answers.empty()) {
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        }
        if (answer)
            answer(dialog);
        else
            dialog->reject();
        m_busy = false;
    }

    QTimer m_poll;
    std::deque<Answer> m_answers;
    std::vector<Met> m_met;
    bool m_busy = false;
    static constexpr const char* WATCHED = "zuvTestUserDialogWatched";

    QPointer<QDialog> m_answered;
};

} // namespace ZuvTest
