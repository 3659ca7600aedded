#pragma once
// The small modal dialog that both Mentrix controllers show while the engine
// updates the profile with training data: a blue note over a busy bar. It is
// shown without blocking (the controller goes on handling states) and only
// its controller hides it: it has no close button and ignores close requests
// and Escape. GUI thread only.

#include <QDialog>

class QGridLayout;
class QLabel;
class QProgressBar;

namespace Zuvion {

// The dialog's widgets, set up in the manner of a designer form.
struct InTrainingWaitDialogForm {
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QProgressBar* progressBar = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class MentrixWaitDialog : public QDialog {
    Q_OBJECT
public:
    // Set up, modal and hidden.
    explicit MentrixWaitDialog(QWidget* parent = nullptr);

    const InTrainingWaitDialogForm& form() const { return m_form; }

    // Shows the dialog without waiting, centred over `over`'s window and
    // kept there while it is up.
    void showCentredOn(QWidget* over);

public slots:
    // Escape asks for this; the dialog stays.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    InTrainingWaitDialogForm m_form;
};

} // namespace Zuvion
