#pragma once
// A transparent widget laid over the head picture that holds the sensor
// indicators by id and keeps at most one of them selected. It draws nothing
// of its own, so the picture shows through; a left press on its own surface,
// beside every indicator, clears the selection.
//
// Invariant: while a selection is held, selectedIndicatorId names an
// indicator of the map whose flag is set, and no other flag is set.
// Destroying the overlay destroys its indicators and emits nothing.
// GUI thread only.

#include "composer/widgets/ContactQualityIndicator.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QWidget>

namespace Zuvion::Composer {

class ContactQualityOverlay : public QWidget {
    Q_OBJECT

public:
    explicit ContactQualityOverlay(QWidget* parent = nullptr);
    ~ContactQualityOverlay() override;

    // Replaces any indicator with the id (the old widget is deleted).
    ContactQualityIndicator* addIndicator(int id, const QRect& geometry, bool visible);
    ContactQualityIndicator* addIndicator(int id, int x, int y, int width, int height, bool visible);
    // False for an unknown id. Removing the selected indicator leaves no
    // selection and emits nothing.
    bool removeIndicator(int id);
    // Null for an unknown id.
    ContactQualityIndicator* indicator(int id) const;
    QList<int> ids() const { return m_indicators.keys(); }
    // Whether one is selected; the id is written only then.
    bool selectedId(int& id) const;
    // Selects the indicator and emits selectionChanged() once; the selected
    // one again emits nothing. False for an unknown id.
    bool select(int id);
    // Emits selectionChanged() when something was selected.
    void clearSelection();
    // Every indicator's level, repainted; no signal.
    void setAllLevels(int level);

signals:
    void selectionChanged();

protected:
    // Hands the overlay's enabled state to every indicator.
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void onIndicatorClicked(int id);
    void onIndicatorSelected(int id);

private:
    QMap<int, ContactQualityIndicator*> m_indicators; // children of the overlay
    bool m_hasSelection = false;
    int m_selectedIndicatorId = -1; // kept when the selection is cleared
    bool m_updating = false;        // the overlay itself is changing a flag
};

} // namespace Zuvion::Composer
