// The Facior tab's training page against a scripted engine: the choices and
// their message, the whole training dialogue from the Start button through
// the engine's events and the question to the page's return to idle, the
// refusals, clearing and aborting, a training run by a remote client, and
// the signature choice with its marks on the sliders.

#include "FaciorTabFixture.h"

#include "detection/facior/NTFaciorParameters.h"
#include "model/EngineEventTypes.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <string>
#include <vector>

using namespace Zuvion;

namespace {

class FaciorTrainingTest : public ZuvTest::FaciorTabFixture {
protected:
    void SetUp() override {
        FaciorTabFixture::SetUp();
        api.faciorTrainingTime = 8000;
        facior().syncWithEngine();
        api.suiteCalls.clear();
        ui().facior_trianingTab->setCurrentIndex(1);
    }
    // Picks the choice; the engine's calls start afresh.
    void choose(const QString& choice) {
        ui().faciorTrainingSelect_comboBox->setCurrentText(choice);
        ASSERT_EQ(ui().faciorTrainingSelect_comboBox->currentText(), choice);
        api.suiteCalls.clear();
    }
    // The engine tells of a training step; the bridge passes it on when the
    // panel's own request is waiting for it.
    void engineSays(ZE_FaciorEvent_t event) {
        api.pushFacior(0, event);
        pump();
    }
    bool called(const std::string& call) {
        return std::find(api.suiteCalls.begin(), api.suiteCalls.end(), call) != api.suiteCalls.end();
    }
    QString message() { return ui().faciorTrainingMessage_label->text(); }
    bool idle() {
        return !facior().isTrainingActive() && ui().faciorTrainingSelect_comboBox->isEnabled() &&
               ui().faciorStartTrainingButton->isEnabled() && ui().signatureControl_groupBox->isEnabled() &&
               ui().faciorTrainingProgressBar->isHidden() && ui().faciorAbortTrainingButton->isHidden() &&
               ui().facior_trianingTab->isTabEnabled(0);
    }
    static bool samePicture(const QLabel* label, const char* resource) {
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        return !shown.isNull() && shown.toImage() == QPixmap(resource).toImage();
    }
};

const char* const TIP =
    "Expression <b>%1</b> will take %2 seconds to train.  Tip: for best results, keep your "
    "eyes centered and try not to blink during training.";

TEST_F(FaciorTrainingTest, TheChoicesAndTheirExpressionBits) {
    const std::pair<const char*, int> choices[] = {
        {"Neutral", 1},  {"Raise Brow", 32},    {"Furrow Brow", 64},  {"Smile", 128},
        {"Clench", 256}, {"Right Smirk", 2048}, {"Left Smirk", 1024}, {"Laugh", 512}};
    QComboBox* combo = ui().faciorTrainingSelect_comboBox;
    ASSERT_EQ(combo->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(combo->itemText(i), choices[i].first);
        EXPECT_EQ(FaciorSuiteWidget::expressionBit(choices[i].first), choices[i].second);
    }
    EXPECT_EQ(FaciorSuiteWidget::expressionBit("Blink"), 1);

    choose("Right Smirk");
    QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
    EXPECT_EQ(api.suiteCalls,
              (std::vector<std::string>{"faciorSetTrainingAction 0 2048", "faciorSetTrainingControl 0 1"}));
}

TEST_F(FaciorTrainingTest, BeforeItHasABridgeThePageStartsInItsFailureState) {
    // A second tab on a form of its own, made as the window makes its own:
    // before the bridge is handed over.
    QMainWindow host;
    Ui::ZuvionControlPanelClass form;
    form.setupUi(&host);
    form.faciorClearTrainingButton->setEnabled(true);
    const int calls = static_cast<int>(api.suiteCalls.size());
    FaciorSuiteWidget tab(&form, window.get(), nullptr);
    EXPECT_EQ(static_cast<int>(api.suiteCalls.size()), calls);
    EXPECT_FALSE(form.faciorClearTrainingButton->isEnabled());
    EXPECT_FALSE(form.trainedSigRadioBtn->isEnabled());
    EXPECT_TRUE(form.universalSigRadioBtn->isChecked());
    EXPECT_EQ(form.faciorSignatureMessage_label->text(), "[signature message]");
    EXPECT_EQ(form.faciorTrainingMessage_label->text(), QString(TIP).arg("Neutral", "0"));
    EXPECT_TRUE(form.faciorTrainingProgressBar->isHidden());
    EXPECT_TRUE(form.faciorAbortTrainingButton->isHidden());
    // Every mark starts universal.
    for (const QLabel* mark : {form.faciorSigTypeLabel_blink, form.faciorSigTypeLabel_horieye,
                               form.faciorSigTypeLabel_smile, form.faciorSigTypeLabel_laugh})
        EXPECT_TRUE(samePicture(mark, ":/./Resources/facior_sig_universal.png"))
            << mark->objectName().toStdString();
}

TEST_F(FaciorTrainingTest, TheMessageGivesTheChoiceAndItsTrainingTime) {
    choose("Smile");
    EXPECT_EQ(message(), QString(TIP).arg("Smile", "8"));
    choose("Laugh");
    EXPECT_EQ(message(), QString(TIP).arg("Laugh", "8"));
}

TEST_F(FaciorTrainingTest, BeforeTheTimeIsReadTheMessageSaysZeroSeconds) {
    // A window whose engine cannot say the training time yet.
    api.suiteCodes["faciorGetTrainingTime"] = 0x500;
    open();
    plugInHeadset(0);
    EXPECT_EQ(facior().trainingTimeMs(), 0);
    ui().faciorTrainingSelect_comboBox->setCurrentText("Clench");
    EXPECT_EQ(message(), QString(TIP).arg("Clench", "0"));
}

TEST_F(FaciorTrainingTest, ATrainingRunsFromStartToAcceptanceAndBackToIdle) {
    api.faciorTrainedActions = ZE_FACIOR_NEUTRAL;
    choose("Smile");
    ASSERT_TRUE(idle());
    QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
    EXPECT_EQ(api.suiteCalls,
              (std::vector<std::string>{"faciorSetTrainingAction 0 128", "faciorSetTrainingControl 0 1"}));
    EXPECT_TRUE(facior().isTrainingActive());
    EXPECT_FALSE(ui().facior_trianingTab->isTabEnabled(0));
    EXPECT_EQ(face().shownImage(FaciorStaticAnimation::MOUTH), "BG_mouth_smile.png");

    engineSays(ZE_FACIOR_TRAINING_STARTED);
    EXPECT_FALSE(ui().faciorTrainingSelect_comboBox->isEnabled());
    EXPECT_FALSE(ui().faciorStartTrainingButton->isEnabled());
    EXPECT_FALSE(ui().faciorClearTrainingButton->isEnabled());
    EXPECT_FALSE(ui().signatureControl_groupBox->isEnabled());
    EXPECT_FALSE(ui().faciorTrainingProgressBar->isHidden());
    EXPECT_EQ(ui().faciorTrainingProgressBar->value(), 0);
    EXPECT_FALSE(ui().faciorAbortTrainingButton->isHidden());
    EXPECT_EQ(message(), "Training In Progress...");
    EXPECT_TRUE(facior().trainingProgressTimer()->isActive());
    EXPECT_EQ(facior().trainingProgressTimer()->interval(), 100);

    clock.advanceMs(2000);
    facior().inTraining();
    EXPECT_EQ(ui().faciorTrainingProgressBar->value(), 25);
    showActive();
    ui().facior_trianingTab->show();
    QTest::qWait(50);
    EXPECT_TRUE(keepWidgetPicture(ui().facior_trianingTab, "facior_training_page"));
    ui().facior_trianingTab->hide();
    clock.advanceMs(20000);
    facior().inTraining();
    EXPECT_EQ(ui().faciorTrainingProgressBar->value(), 100);

    prompts.answers.push_back(QMessageBox::Yes);
    api.suiteCalls.clear();
    engineSays(ZE_FACIOR_TRAINING_SUCCEEDED);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, "Training Completed");
    EXPECT_EQ(prompts.boxes[0].text,
              "<p>Training on <b>Smile</b> is completed.</p><p>Accept this training?</p>");
    EXPECT_EQ(prompts.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(api.suiteCalls, std::vector<std::string>{"faciorSetTrainingControl 0 2"});
    EXPECT_EQ(message(), "Training on <b>Smile</b> accepted.");
    EXPECT_FALSE(facior().trainingProgressTimer()->isActive());
    EXPECT_EQ(ui().faciorTrainingProgressBar->value(), 100);
    EXPECT_TRUE(facior().isTrainingActive());

    api.faciorTrainedActions = ZE_FACIOR_NEUTRAL | ZE_FACIOR_SMILE;
    api.faciorSignatureAvailable = 1;
    engineSays(ZE_FACIOR_TRAINING_COMPLETED);
    EXPECT_EQ(message(), "Training on <b>Smile</b> saved.");
    EXPECT_TRUE(idle());
    EXPECT_EQ(ui().faciorTrainingProgressBar->value(), 0);
    EXPECT_TRUE(ui().faciorClearTrainingButton->isEnabled());
    EXPECT_TRUE(ui().trainedSigRadioBtn->isEnabled());
    EXPECT_EQ(ui().faciorSignatureMessage_label->text(),
              "The Trained Signature will detect trained actions plus eye movements.");
    // The live display takes over again.
    sendState(0, lowerFace(ZE_FACIOR_CLENCH, 0.5f));
    EXPECT_EQ(face().shownImage(FaciorStaticAnimation::MOUTH), "BG_mouth_clench.png");
}

TEST_F(FaciorTrainingTest, NoRejectsTheTrainingAndTheRejectionEndsItQuietly) {
    choose("Clench");
    QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
    engineSays(ZE_FACIOR_TRAINING_STARTED);
    prompts.answers.push_back(QMessageBox::No);
    api.suiteCalls.clear();
    engineSays(ZE_FACIOR_TRAINING_SUCCEEDED);
    EXPECT_EQ(api.suiteCalls, std::vector<std::string>{"faciorSetTrainingControl 0 3"});
    EXPECT_EQ(message(), "Training on <b>Clench</b> rejected.");
    engineSays(ZE_FACIOR_TRAINING_REJECTED);
    EXPECT_EQ(message(), "Training on <b>Clench</b> rejected.");
    EXPECT_TRUE(idle());
}

// An answer that the engine refuses gets no reply: the page says so and
// goes back to idle.
TEST_F(FaciorTrainingTest, ARefusedAnswerEndsTheTraining) {
    const struct {
        QMessageBox::StandardButton answer;
        const char* refusal;
    } answers[] = {{QMessageBox::Yes, "Fail to accept training. Algorithm is deactivated due to optimization"},
                   {QMessageBox::No, "Fail to reject training. Algorithm is deactivated due to optimization"}};
    choose("Smile");
    for (const auto& a : answers) {
        SCOPED_TRACE(a.refusal);
        api.suiteCodes.erase("faciorSetTrainingControl");
        QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
        engineSays(ZE_FACIOR_TRAINING_STARTED);
        api.suiteCodes["faciorSetTrainingControl"] = 0x800;
        prompts.answers.push_back(a.answer);
        engineSays(ZE_FACIOR_TRAINING_SUCCEEDED);
        EXPECT_EQ(overlay(), a.refusal);
        EXPECT_EQ(message(), "Training on <b>Smile</b> ended: the engine refused the answer.");
        EXPECT_TRUE(idle());
    }
}

TEST_F(FaciorTrainingTest, AnotherAnswerLeavesTheTrainingWaiting) {
    QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
    engineSays(ZE_FACIOR_TRAINING_STARTED);
    prompts.answers.push_back(QMessageBox::Cancel);
    api.suiteCalls.clear();
    engineSays(ZE_FACIOR_TRAINING_SUCCEEDED);
    EXPECT_TRUE(api.suiteCalls.empty());
    EXPECT_TRUE(facior().isTrainingActive());
    EXPECT_EQ(message(), "Training In Progress...");
}

TEST_F(FaciorTrainingTest, EndsOfATrainingLeaveTheirMessage) {
    const struct {
        ZE_FaciorEvent_t end;
        const char* message;
    } ends[] = {
        {ZE_FACIOR_TRAINING_FAILED, "Error: Insufficient data.  Training failed.\n Please try again."},
        {ZE_FACIOR_TRAINING_RESET, "Training on <b>Furrow Brow</b> aborted."}};
    choose("Furrow Brow");
    for (const auto& e : ends) {
        SCOPED_TRACE(e.message);
        QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
        engineSays(ZE_FACIOR_TRAINING_STARTED);
        ASSERT_FALSE(idle());
        if (e.end == ZE_FACIOR_TRAINING_RESET) {
            api.suiteCalls.clear();
            QTest::mouseClick(ui().faciorAbortTrainingButton, Qt::LeftButton);
            EXPECT_EQ(api.suiteCalls, std::vector<std::string>{"faciorSetTrainingControl 0 5"});
        } else {
            // The engine's own end of the training; the start's second marker
            // lets it through.
        }
        engineSays(e.end);
        EXPECT_EQ(message(), e.message);
        EXPECT_TRUE(idle());
    }
}

TEST_F(FaciorTrainingTest, ARefusedStartLeavesThePageAsItWas) {
    api.suiteCodes["faciorSetTrainingControl"] = 0x800;
    choose("Laugh");
    QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
    EXPECT_EQ(overlay(), "Fail to start training because algorithm is deactivated due to optimization");
    EXPECT_FALSE(facior().isTrainingActive());
    EXPECT_TRUE(ui().facior_trianingTab->isTabEnabled(0));
    EXPECT_EQ(face().shownImage(FaciorStaticAnimation::MOUTH), "BG_mouth_neutral.png");

    api.suiteCodes.clear();
    api.suiteCodes["faciorSetTrainingAction"] = 0x800;
    api.suiteCalls.clear();
    QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
    EXPECT_EQ(api.suiteCalls, std::vector<std::string>{"faciorSetTrainingAction 0 512"});
    EXPECT_FALSE(facior().isTrainingActive());

    api.suiteCodes["faciorSetTrainingControl"] = 0x800;
    facior().abortTraining();
    EXPECT_EQ(overlay(), "Fail to abort training. Algorithm is deactivated due to optimization");
}

TEST_F(FaciorTrainingTest, ClearErasesTheChosenExpressionsTraining) {
    api.faciorTrainedActions = ZE_FACIOR_NEUTRAL | ZE_FACIOR_SMILE;
    choose("Clench");
    EXPECT_FALSE(ui().faciorClearTrainingButton->isEnabled());
    choose("Smile");
    EXPECT_TRUE(ui().faciorClearTrainingButton->isEnabled());

    api.suiteCalls.clear();
    QTest::mouseClick(ui().faciorClearTrainingButton, Qt::LeftButton);
    EXPECT_EQ(api.suiteCalls[0], "faciorSetTrainingAction 0 128");
    EXPECT_EQ(api.suiteCalls[1], "faciorSetTrainingControl 0 4");
    api.faciorTrainedActions = ZE_FACIOR_NEUTRAL;
    engineSays(ZE_FACIOR_TRAINING_DATA_ERASED);
    EXPECT_EQ(message(), "Training data for <b>Smile</b> erased.");
    EXPECT_FALSE(ui().faciorClearTrainingButton->isEnabled());

    api.suiteCodes["faciorSetTrainingControl"] = 0x800;
    facior().clearTraining();
    EXPECT_EQ(overlay(), "Fail to clear training data. Algorithm is deactivated due to optimization");
    // A mask that cannot be read disables the button.
    api.suiteCodes["faciorGetTrainedSignatureActions"] = 0x500;
    choose("Neutral");
    EXPECT_FALSE(ui().faciorClearTrainingButton->isEnabled());
}

TEST_F(FaciorTrainingTest, ARemoteTrainingOnlyLocksTheControls) {
    api.faciorTrainedActions = ZE_FACIOR_NEUTRAL;
    choose("Neutral");
    facior().onFaciorTrainingTriggered(true);
    EXPECT_FALSE(ui().faciorTrainingSelect_comboBox->isEnabled());
    EXPECT_FALSE(ui().faciorStartTrainingButton->isEnabled());
    EXPECT_FALSE(ui().faciorClearTrainingButton->isEnabled());
    EXPECT_FALSE(ui().signatureControl_groupBox->isEnabled());
    EXPECT_FALSE(facior().isTrainingActive());
    facior().onFaciorTrainingTriggered(false);
    EXPECT_TRUE(ui().faciorTrainingSelect_comboBox->isEnabled());
    EXPECT_TRUE(ui().faciorStartTrainingButton->isEnabled());
    EXPECT_TRUE(ui().faciorClearTrainingButton->isEnabled());
    EXPECT_TRUE(ui().signatureControl_groupBox->isEnabled());
}

TEST_F(FaciorTrainingTest, TheProgressStaysAtZeroWhileTheTimeIsUnknown) {
    api.suiteCodes["faciorGetTrainingTime"] = 0x500;
    open();
    plugInHeadset(0);
    QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
    engineSays(ZE_FACIOR_TRAINING_STARTED);
    clock.advanceMs(5000);
    facior().inTraining();
    EXPECT_EQ(ui().faciorTrainingProgressBar->value(), 0);
}

TEST_F(FaciorTrainingTest, TheSignatureMessageFollowsTheTrainedExpressions) {
    const struct {
        unsigned mask;
        const char* message;
    } cases[] = {
        {0, "Train <b>Neutral</b> and at least one additional action to enable the Trained Signature."},
        {ZE_FACIOR_NEUTRAL, "Train one additional action in order to enable the Trained Signature."},
        {ZE_FACIOR_SMILE | ZE_FACIOR_CLENCH, "Train <b>Neutral</b> to enable the Trained Signature."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        api.faciorTrainedActions = c.mask;
        facior().syncWithEngine();
        EXPECT_EQ(ui().faciorSignatureMessage_label->text(), c.message);
        EXPECT_FALSE(ui().trainedSigRadioBtn->isEnabled());
        EXPECT_TRUE(ui().universalSigRadioBtn->isChecked());
    }
}

TEST_F(FaciorTrainingTest, TheMarksShowWhichExpressionsTheTrainedSignatureKnows) {
    struct Mark {
        QSlider* slider;
        QLabel* label;
        int expression;
    };
    const Mark marks[] = {{ui().facior_eyebrow_sensitivity_slider, ui().faciorSigTypeLabel_eyebrow, 32},
                          {ui().facior_furrow_sensitivity_slider, ui().faciorSigTypeLabel_furrow, 64},
                          {ui().facior_smile_sensitivity_slider, ui().faciorSigTypeLabel_smile, 128},
                          {ui().facior_clench_sensitivity_slider, ui().faciorSigTypeLabel_clench, 256},
                          {ui().facior_laugh_sensitivity_slider, ui().faciorSigTypeLabel_laugh, 512},
                          {ui().facior_lsmirk_sensitivity_slider, ui().faciorSigTypeLabel_lsmirk, 1024},
                          {ui().facior_rsmirk_sensitivity_slider, ui().faciorSigTypeLabel_rsmirk, 2048}};
    api.faciorTrainedActions = ZE_FACIOR_NEUTRAL | ZE_FACIOR_SMILE;
    api.faciorSignatureAvailable = 1;
    api.faciorSignatureType = ZE_FACIOR_SIG_TRAINED;
    facior().syncWithEngine();
    EXPECT_TRUE(ui().trainedSigRadioBtn->isChecked());
    EXPECT_FALSE(ui().universalSigRadioBtn->isChecked());
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.expression);
        const bool smile = m.expression == ZE_FACIOR_SMILE;
        EXPECT_EQ(m.slider->isEnabled(), smile);
        EXPECT_TRUE(samePicture(m.label, smile ? ":/./Resources/facior_sig_trained.png"
                                               : ":/./Resources/facior_sig_untrained.png"));
    }
    ui().facior_trianingTab->setCurrentIndex(0);
    EXPECT_TRUE(keepWidgetPicture(ui().facior_trianingTab, "facior_signature_marks"));

    // Choosing the universal signature through its button.
    QTest::mouseClick(ui().universalSigRadioBtn, Qt::LeftButton);
    EXPECT_EQ(api.faciorSignatureType, ZE_FACIOR_SIG_UNIVERSAL);
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.expression);
        EXPECT_TRUE(m.slider->isEnabled());
        EXPECT_TRUE(samePicture(m.label, ":/./Resources/facior_sig_universal.png"));
    }
    QTest::mouseClick(ui().trainedSigRadioBtn, Qt::LeftButton);
    EXPECT_EQ(api.faciorSignatureType, ZE_FACIOR_SIG_TRAINED);
    EXPECT_FALSE(ui().facior_clench_sensitivity_slider->isEnabled());
}

TEST_F(FaciorTrainingTest, ARefusedSignatureSwitchPutsTheButtonsBack) {
    api.faciorTrainedActions = ZE_FACIOR_NEUTRAL | ZE_FACIOR_SMILE;
    api.faciorSignatureAvailable = 1;
    facior().syncWithEngine();
    ASSERT_TRUE(ui().universalSigRadioBtn->isChecked());
    api.suiteCodes["faciorSetSignatureType"] = 0x800;
    const char* refused =
        "Fail to switch the type of signature. Algorithm is deactivated due to optimization.";

    QTest::mouseClick(ui().trainedSigRadioBtn, Qt::LeftButton);
    EXPECT_EQ(overlay(), refused);
    EXPECT_TRUE(ui().universalSigRadioBtn->isChecked());
    EXPECT_FALSE(ui().trainedSigRadioBtn->isChecked());
    EXPECT_EQ(api.faciorSignatureType, ZE_FACIOR_SIG_UNIVERSAL);

    api.suiteCodes.clear();
    api.faciorSignatureType = ZE_FACIOR_SIG_TRAINED;
    facior().syncWithEngine();
    ASSERT_TRUE(ui().trainedSigRadioBtn->isChecked());
    window->errorLabel()->hide();
    api.suiteCodes["faciorSetSignatureType"] = 0x800;
    QTest::mouseClick(ui().universalSigRadioBtn, Qt::LeftButton);
    EXPECT_EQ(overlay(), refused);
    EXPECT_TRUE(ui().trainedSigRadioBtn->isChecked());
    EXPECT_FALSE(ui().universalSigRadioBtn->isChecked());
}

} // namespace
