#pragma once
// Stand-ins for the control panel's message boxes and file dialogs: each box
// is recorded and answered at once (the next queued answer, else the default
// button, else Ok); each file dialog is recorded and answered with the next
// queued name (empty: cancelled). Nothing is shown, so no modal loop blocks.

#include "controlpanel/FileChooser.h"
#include "controlpanel/Prompts.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace ZuvTest {

class RecordingPrompts : public Zuvion::Prompts {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    std::vector<Box> boxes;
    std::deque<QMessageBox::StandardButton> answers;
    // What the user does while a box is up, before answering it.
    std::function<void(const Box&)> whileUp;
    // Boxes that only tell are also shown for real (they do not wait), for
    // a picture of them; they go with their parent.
    bool showTold = false;

    QMessageBox::StandardButton ask(QMessageBox::Icon icon, QWidget*, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        boxes.push_back({icon, title, text, buttons});
        if (whileUp)
            whileUp(boxes.back());
        if (!answers.empty()) {
            const QMessageBox::StandardButton answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }
    void tell(QWidget* parent, const QString& title, const QString& text,
              std::function<void()> closed = {}) override {
        Prompts::tell(parent, title, text, std::move(closed));
        if (showTold)
            Zuvion::MessageBoxPrompts().tell(parent, title, text);
    }
};

class ScriptedFileChooser : public Zuvion::FileChooser {
public:
    struct Request {
        bool save;
        QString caption;
        QString directory;
        QString filter;
    };

    std::vector<Request> requests;
    std::deque<QString> names;

    QString openFileName(QWidget*, const QString& caption, const QString& directory,
                         const QString& filter) override {
        return answer({false, caption, directory, filter});
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& directory,
                         const QString& filter) override {
        return answer({true, caption, directory, filter});
    }

private:
    QString answer(const Request& request) {
        requests.push_back(request);
        if (names.empty())
            return QString();
        const QString name = names.front();
        names.pop_front();
        return name;
    }
};

} // namespace ZuvTest
