#pragma once
// The simulator's main window. It builds the form, creates the mediator, the
// event-server front, the profile manager and two simulated engines per user
// (a script engine and an interactive engine sharing the user's profile),
// wires them together and forwards each widget signal to one mediator
// operation. It keeps no simulation state of its own besides the folder of
// the last script chosen.
//
// Dialogs go through ComposerDialogs so that tests can answer them; the
// program uses the toolkit's modal dialogs. GUI thread only.

#include "composer/mediator/ZuvComposerMediator.h"
#include "composer/profiles/ProfileManager.h"
#include "composer/server/ZuvComposerServer.h"
#include "ui_ZuvComposer.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;

namespace Zuvion::Composer {

// The window's modal dialogs, replaceable as a whole or one by one; an empty
// hook means the toolkit's dialog.
struct ComposerDialogs {
    // The path chosen, or empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& directory,
                          const QString& filter)>
        openFileName;
    // A critical message with one OK button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> critical;
    // Runs the About box (modal) until it is closed.
    std::function<void(QMessageBox& box)> about;
};

// Where the front listens, and the dialogs.
struct ComposerOptions {
    QString address = QStringLiteral("127.0.0.1"); // a setting names another
    unsigned short port = 1726;                    // 0 picks a free port (tests)
    ComposerDialogs dialogs;
};

class ZuvComposer : public QMainWindow {
    Q_OBJECT

public:
    static const QString kStyleSheet;  // the style sheet's resource path
    static const QString kHeadPicture; // the head picture's
    static const QString kAboutIcon;   // the About box's icon

    explicit ZuvComposer(QWidget* parent = nullptr, Qt::WindowFlags flags = {},
                         const ComposerOptions& options = ComposerOptions());
    // Destroys the front (its thread joined, the client's socket closed)
    // before the mediator, then the rest with the window's children.
    ~ZuvComposer() override;

    // For tests and the About box.
    Ui::ZuvComposerClass& form() { return ui; }
    ZuvComposerMediator* mediator() const { return m_mediator; }
    ZuvComposerServer* server() const { return m_server; }
    QString scriptDirectory() const { return m_scriptDirectory; }
    // The About box's rich text.
    static QString aboutText();

private slots:
    void on_startButton_clicked();
    void on_fileSelectionButton_clicked();
    void on_timeSlider_valueChanged(int);
    void on_zmlPlayer_currentIndexChanged(int);
    void on_realTimePlayer_currentIndexChanged(int);
    void on_zuvStateInterval_valueChanged(double);
    void on_autoRepeatCheckBox_stateChanged(int);
    void on_actionButton_clicked();
    void on_tabWidget_currentChanged(int index);
    void on_detectTabWidget_currentChanged(int index);
    void on_mtxTrainResult_currentIndexChanged(int index);
    void on_fcrTrainResult_currentIndexChanged(int index);
    void on_generalSettingsCombo_currentIndexChanged(int);
    void on_clearButton_clicked();
    void on_mentrix_currentIndexChanged(int);
    void on_mentrixActionSkill_currentIndexChanged(int);
    void on_mentrixActionSkillValue_valueChanged(double);
    void on_wirelessSignalCombo_currentIndexChanged(int);
    void on_headsetCombo_currentIndexChanged(int);
    void on_cqStatusComboBox_currentIndexChanged(int);
    void on_activateButton_pressed();
    void on_activateButton_released();
    void on_action_AboutZuvComposer_triggered();

private:
    void applyStyleAndPicture();
    void critical(const QString& title, const QString& text);

    Ui::ZuvComposerClass ui;
    QPointer<ZuvComposerMediator> m_mediator;
    QPointer<ZuvComposerServer> m_server;
    QPointer<ProfileManager> m_profileManager;
    QString m_scriptDirectory;
    ComposerDialogs m_dialogs;
};

} // namespace Zuvion::Composer
