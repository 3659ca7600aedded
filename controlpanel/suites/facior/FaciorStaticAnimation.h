#pragma once
// The face of the Facior tab: four picture labels of the main window's form,
// stacked from top to bottom (upper face, eyes with the brows, middle face,
// mouth), each showing one embedded picture. It shows the neutral face, the
// face of a Facior state, or the face of an expression being trained.
// A picture that cannot be loaded leaves its label empty, without a word.
//
// GUI thread only. The labels belong to the form.

#include "api/ZuvEngineApi.h"
#include "model/state/ZuvState.h"

#include <QObject>
#include <QString>

#include <array>

class QLabel;

namespace Ui {
class ZuvionControlPanelClass;
}

namespace Zuvion {

class FaciorStaticAnimation : public QObject {
    Q_OBJECT
public:
    enum Part { UPPER_FACE = 0, EYES, MID_FACE, MOUTH, PART_COUNT };
    // Where the pictures are found; a part's picture is this and its name.
    static const char* const RESOURCE_FOLDER;

    // Shows the neutral face at once.
    explicit FaciorStaticAnimation(Ui::ZuvionControlPanelClass* form);

    // Once set, the faces of live states use the alternative upper face; the
    // neutral and the training faces keep the normal one.
    void setAlternateUpperFace(bool alternate) { alternateUpperFace = alternate; }
    bool usesAlternateUpperFace() const { return alternateUpperFace; }

    // The picture name each part shows now ("BG_eyes_blink.png" ...).
    QString shownImage(Part part) const { return shown[part]; }

public slots:
    void setDefaultFace();
    void animate(ZuvStateHandle eState);
    // The neutral face with the trained expression's part: brows and eyes for
    // the upper-face expressions, the mouth for the lower-face ones.
    void animateForTraining(int exp);

private:
    // Puts the picture into the part's label; a label that shows it already
    // is left alone.
    void show(Part part, const char* name);
    void showNeutralExcept(Part part, const char* name);
    static const char* eyesFor(const ZuvState& state);
    static const char* mouthFor(const ZuvState& state);

    std::array<QLabel*, PART_COUNT> labels;
    std::array<QString, PART_COUNT> shown;
    bool alternateUpperFace = false;
};

} // namespace Zuvion
