/*
 * Lays out and paints one line of styled runs, deciding anew at each paint which form to show and
 * at what scale. setForms stores the forms and drops the cached widths, which naturalWidths
 * refills on demand; fit passes these to TextFit::choose and then corrects the scale by measuring.
 * shownWidth and paintEvent both start from fit, so the reported width and the drawing rest on the
 * same choice. Both also rely on scaledFont and runWidth, so a change to how a run is drawn must
 * be matched in its measurement.
 */
#include "QuorvelApp/Design/FittingText.hpp"

#include "QuorvelApp/Design/TabularText.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

QFont scaledFont(const FittingText::Run& run, double scale)
{
    FontStyle scaled = run.font;
    scaled.size = run.font.size * scale;
    QFont font = makeFont(scaled);
    if (run.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, run.tracking * scale);
    return font;
}

// A run with a dot is measured by the dot alone, its text ignored. The gap counts even after the
// last run: a dot of 8 with a gap of 6 at scale 0.5 takes 7.
double runWidth(const FittingText::Run& run, double scale)
{
    if (run.dot > 0)
        return run.dot * scale + run.gap * scale;
    const QFont font = scaledFont(run, scale);
    const double text = run.font.tabularDigits ? tabularWidth(font, run.text)
                                               : QFontMetricsF(font).horizontalAdvance(run.text);
    return text + run.gap * scale;
}

} // namespace

FittingText::FittingText(std::vector<Form> forms, double minimumScale, QWidget* parent)
    : QWidget(parent), minimumScale_(minimumScale)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForms(std::move(forms));
}

void FittingText::setForms(std::vector<Form> forms)
{
    // Read before the forms are replaced, to compare with the new hint below. The cached widths
    // must be cleared before that second call, since naturalWidths would keep old widths whenever
    // the new set has as many forms.
    const QSize before = sizeHint();
    forms_ = std::move(forms);
    naturalWidths_.clear();
    QString name;
    if (!forms_.empty())
        for (const Run& run : forms_.front())
            name += run.text;
    setAccessibleName(name);
    // A reading of the same size leaves the layout as it is; only the text is repainted.
    if (sizeHint() != before)
        updateGeometry();
    update();
}

const std::vector<double>& FittingText::naturalWidths() const
{
    // The count doubles as the validity mark: a cleared cache differs from any non-empty set of
    // forms, and with no forms an empty result is right.
    if (naturalWidths_.size() != forms_.size()) {
        naturalWidths_.clear();
        for (const Form& form : forms_)
            naturalWidths_.push_back(formWidth(form, 1));
    }
    return naturalWidths_;
}

double FittingText::formWidth(const Form& form, double scale) const
{
    double total = 0;
    for (const Run& run : form)
        total += runWidth(run, scale);
    return total;
}

TextFit FittingText::fit() const
{
    TextFit chosen = TextFit::choose(naturalWidths(), width(), minimumScale_);
    if (chosen.scale >= 1 || forms_.empty())
        return chosen;
    // Text does not shrink in proportion to its font (sizes round, glyphs are hinted), so the shrunk form is
    // measured again and shrunk further while it still overflows, down to the minimum scale.
    const Form& form = forms_[static_cast<std::size_t>(chosen.choice)];
    // Each pass scales by the measured overflow: at width 100, a form measuring 104 at 0.8 goes to
    // 0.8 * 100 / 104, about 0.77. The division is sound because shrunk exceeds the width here.
    // Four passes bound the work.
    for (int attempt = 0; attempt < 4 && chosen.scale > minimumScale_; ++attempt) {
        const double shrunk = formWidth(form, chosen.scale);
        if (shrunk <= width())
            break;
        chosen.scale = std::max(minimumScale_, chosen.scale * width() / shrunk);
    }
    return chosen;
}

double FittingText::shownWidth() const
{
    if (forms_.empty())
        return 0;
    const TextFit chosen = fit();
    return formWidth(forms_[static_cast<std::size_t>(chosen.choice)], chosen.scale);
}

QSize FittingText::sizeHint() const
{
    double height = 0;
    for (const Form& form : forms_)
        for (const Run& run : form)
            height = std::max(height, run.dot > 0 ? run.dot : QFontMetricsF(scaledFont(run, 1)).height());
    // The first form alone sets the preferred width, while the height above covers the runs of all
    // forms, so switching forms does not change it.
    const double natural = forms_.empty() ? 0 : naturalWidths().front();
    return {static_cast<int>(std::ceil(natural)), static_cast<int>(std::ceil(height))};
}

QSize FittingText::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the line below its first form, which is when the other
    // forms and the scale come into play.
    return {0, sizeHint().height()};
}

void FittingText::paintEvent(QPaintEvent*)
{
    if (forms_.empty())
        return;
    const TextFit chosen = fit();
    const Form& form = forms_[static_cast<std::size_t>(chosen.choice)];
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);

    // One baseline for every run: the tallest run's ascent below the top, centred in the height.
    double ascent = 0, descent = 0;
    for (const Run& run : form) {
        if (run.dot > 0)
            continue;
        const QFontMetricsF metrics(scaledFont(run, chosen.scale));
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    // With height 20, ascent 12 and descent 4, the text block starts at 2 and the baseline lies at
    // 14.
    const double baseline = (height() - (ascent + descent)) / 2 + ascent;
    double x = 0;
    for (const Run& run : form) {
        const double left = width() - x;
        if (left <= 0)
            break;
        if (run.dot > 0) {
            const double size = run.dot * chosen.scale;
            // The dot is centred at half the x-height of the last run's font, so it lines up with
            // lowercase letters of a word that ends the form.
            const QFontMetricsF metrics(scaledFont(form.back(), chosen.scale));
            painter.setPen(Qt::NoPen);
            painter.setBrush(run.color.in(appearance));
            const double middle = baseline - metrics.xHeight() / 2;
            painter.drawEllipse(QRectF(x, middle - size / 2, size, size));
            x += size + run.gap * chosen.scale;
            continue;
        }
        const QFont font = scaledFont(run, chosen.scale);
        painter.setFont(font);
        painter.setPen(run.color.in(appearance));
        // The gap is taken off because only the text has to fit; space after it may run past the
        // edge.
        const double natural = runWidth(run, chosen.scale) - run.gap * chosen.scale;
        if (natural > left) {
            painter.drawText(QPointF(x, baseline), QFontMetricsF(font).elidedText(run.text, Qt::ElideRight, left));
            break;
        }
        if (run.font.tabularDigits)
            drawTabularText(painter, QPointF(x, baseline), run.text);
        else
            painter.drawText(QPointF(x, baseline), run.text);
        x += natural + run.gap * chosen.scale;
    }
}

} // namespace quorvel
