#pragma once
// A terminal-styled picture of what "quorvel status" and "quorvel why" would print now, built from the
// app's newest update with the same answers the tool gives, the verdict word coloured by the health state.
// Nothing in it can be clicked.

#include "QuorvelApp/Settings/SettingsText.hpp"
#include "QuorvelCore/Verdict/HealthState.hpp"

#include <QWidget>

namespace quorvel {

class AppModel;


class TerminalPreview : public QWidget {
public:
    explicit TerminalPreview(AppModel& model, QWidget* parent = nullptr);

    // The lines for the model's newest update, built afresh (nothing is kept between draws).
    static SettingsText::TerminalLines lines(const AppModel& model);
    static QColor wordColour(HealthState state);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the lines out in `width`; draws them when `painter` is given. Returns the height used.
    int layOut(int width, QPainter* painter) const;

    AppModel& model_;
};

} // namespace quorvel
