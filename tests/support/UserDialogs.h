#pragma once
// Answers the control panel's add-user and select-user dialogs as they come
// up, so that a headset's arrival (which asks for its user at once, in a
// dialog that waits) never blocks a test or a benchmark: each dialog gets
// the next queued answer, else Cancel. Every dialog met is recorded with its
// title. Needs a QApplication; GUI thread only.

#include <QApplication>
#include <QDialog>
#include <QString>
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
        if (!isUserDialog(dialog) || !dialog->isVisible() || m_busy)
            return;
        m_busy = true;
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
};

} // namespace ZuvTest
