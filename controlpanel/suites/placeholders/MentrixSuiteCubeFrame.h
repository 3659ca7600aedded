#pragma once
// Temporary stand-in for the Mentrix cube view: an empty frame where the
// form places the cube.

#include <QFrame>

namespace Zuvion {

class MentrixSuiteCubeFrame : public QFrame {
    Q_OBJECT
public:
    explicit MentrixSuiteCubeFrame(QWidget* parent = nullptr);
};

} // namespace Zuvion
