#pragma once
// One line made of runs in different fonts and colours (a reading and its unit; a status dot and its word),
// with several forms to choose from: it draws the first form that fits its width, else the last one shrunk
// down to a minimum scale, and cuts it at the end only past that. The runs stand on one baseline.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/TextFit.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

class FittingText : public QWidget {
public:
    struct Run {
        QString text;
        FontStyle font;
        DynamicColor color;
        double tracking = 0;
        // Space after the run.
        double gap = 0;
        // A round dot of the font's size instead of text (a status word's mark).
        double dot = 0;
    };
    using Form = std::vector<Run>;

    FittingText(std::vector<Form> forms, double minimumScale, QWidget* parent = nullptr);

    // Shows other forms in place of the current ones (a new reading, a new status).
    void setForms(std::vector<Form> forms);

    // What the current width shows.
    TextFit fit() const;
    // How wide that draws.
    double shownWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double formWidth(const Form& form, double scale) const;
    // Each form's natural width, measured once per set of forms.
    const std::vector<double>& naturalWidths() const;

    std::vector<Form> forms_;
    double minimumScale_;
    mutable std::vector<double> naturalWidths_;
};

} // namespace quorvel
