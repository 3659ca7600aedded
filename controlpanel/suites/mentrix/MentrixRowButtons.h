#pragma once
// The push buttons of the Mentrix tabs' action rows. Each knows its tab
// controller, its row and its role, and on a click calls the controller with
// the row: role 2 trains, role 3 clears (resets), role 5 opens the key
// settings; other roles do nothing. MentrixButton serves the classic tab,
// MentrixButtonWidget the visible one. GUI thread only.

#include <QPushButton>

namespace Zuvion {

class MentrixSuiteWidget;
class MentrixSuiteWidgetNew;

enum MentrixRowRole : int { ROW_TRAIN_ROLE = 2, ROW_CLEAR_ROLE = 3, ROW_KEY_ROLE = 5 };

// Row, role and the dispatch of a click by role; the two tabs' buttons say
// which controller call each role makes.
class MentrixRowButton : public QPushButton {
    Q_OBJECT
public:
    MentrixRowButton(int row, int role, const QString& text, QWidget* parent);

    void setRowAndRole(int row, int role);
    int row() const { return m_row; }
    int role() const { return m_role; }

public slots:
    void OnButtonClicked();

protected:
    virtual void train(int row) = 0;
    virtual void clear(int row) = 0;
    virtual void keys(int row) = 0;

private:
    int m_row;
    int m_role;
};

class MentrixButton : public MentrixRowButton {
    Q_OBJECT
public:
    MentrixButton(MentrixSuiteWidget* controller, int row, int role, const QString& text,
                  QWidget* parent = nullptr);

protected:
    void train(int row) override;
    void clear(int row) override;
    void keys(int row) override;

private:
    MentrixSuiteWidget* m_controller;
};

class MentrixButtonWidget : public MentrixRowButton {
    Q_OBJECT
public:
    MentrixButtonWidget(MentrixSuiteWidgetNew* controller, int row, int role, const QString& text,
                        QWidget* parent = nullptr);

protected:
    void train(int row) override;
    void clear(int row) override;
    void keys(int row) override;

private:
    MentrixSuiteWidgetNew* m_controller;
};

} // namespace Zuvion
