#pragma once
// A compact pop-up menu field that sits inside a line of text or at the end of a settings row: the current
// choice and a down chevron on a small rounded field; a click anywhere on the field opens the choices.
// It keeps no selection: the caller formats the title, each item's action changes the caller's model, and the
// caller then shows the new title (setContent, or a new field).

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QMenu;

namespace quorvel {

struct InlinePopUpItem {
    QString title;
    std::function<void()> action;
};

namespace inlinePopUp {
inline constexpr double leadingPadding = 11;
inline constexpr double trailingPadding = 8;
inline constexpr double spacing = 6;
inline constexpr double chevronSize = 8;
inline constexpr double height = 26;
inline constexpr double cornerRadius = 7;
inline constexpr double borderWidth = 0.5;
// The field's width around a title `titleWidth` wide: it always fits the whole title.
double width(double titleWidth);
// A menu entry's text with '&' doubled, so a title is shown as written instead of marking a shortcut key.
QString menuText(const QString& title);
} // namespace inlinePopUp

class InlinePopUp : public QAbstractButton {
public:
    InlinePopUp(const QString& title, std::vector<InlinePopUpItem> items, QWidget* parent = nullptr);
    ~InlinePopUp() override;

    // Shows a new title and choices in place (the caller's redraw after a choice).
    void setContent(const QString& title, std::vector<InlinePopUpItem> items);
    const std::vector<InlinePopUpItem>& items() const { return items_; }

    // The open menu, or null while closed.
    QMenu* openMenu() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMenu();
    double titleWidth() const;

    std::vector<InlinePopUpItem> items_;
    QPointer<QMenu> menu_;
};

} // namespace quorvel
