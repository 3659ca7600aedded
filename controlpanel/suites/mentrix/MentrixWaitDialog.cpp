#include "controlpanel/suites/mentrix/MentrixWaitDialog.h"

#include "controlpanel/Centring.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace Zuvion {

void InTrainingWaitDialogForm::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("mentrixInTrainingWaitDialog"));
    dialog->setModal(true);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(9, 9, 9, 9);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 0, 0);
    progressBar = new QProgressBar(dialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setMaximum(0);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setOrientation(Qt::Horizontal);
    gridLayout->addWidget(progressBar, 1, 0);
    retranslateUi(dialog);
    // Sized once the texts are in, so that the size holds when shown.
    dialog->resize(QSize(400, 58).expandedTo(dialog->minimumSizeHint()));
}

void InTrainingWaitDialogForm::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QStringLiteral("Mentrix In Training..."));
    label->setText(QStringLiteral("<html><head/><body><p><span style=\" font-weight:600; color:#0000ff;\">"
                                  "Updating current profile with training data, please wait...</span></p>"
                                  "</body></html>"));
}

MentrixWaitDialog::MentrixWaitDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    m_form.setupUi(this);
    setFixedSize(size());
    setModal(true);
    // No close button: the window manager offers only the title.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    hide();
}

void MentrixWaitDialog::showCentredOn(QWidget* over) {
    if (over)
        keepCentredOver(this, over->window());
    show();
}

void MentrixWaitDialog::reject() {}

void MentrixWaitDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

} // namespace Zuvion
