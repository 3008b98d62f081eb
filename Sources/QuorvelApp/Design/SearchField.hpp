#pragma once
// A fixed-size search capsule: a magnifying glass, a plain text field and a clear button shown while there is
// text. It edits a string the caller owns: typing hands the new text to `onChange`, and setText() shows a text
// that changed elsewhere. While the field is on screen, Ctrl+F moves the keyboard focus into it.

#include "QuorvelApp/Design/Appearance.hpp"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QShortcut;

namespace quorvel {

class SymbolView;

class SearchField : public QWidget {
public:
    static constexpr int fixedWidth = 200;
    static constexpr int fixedHeight = 30;

    explicit SearchField(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setOnChange(std::function<void(const QString&)> onChange) { onChange_ = std::move(onChange); }

    QLineEdit* field() const { return field_; }
    QWidget* clearButton() const { return clear_; }
    QShortcut* findShortcut() const { return find_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void edited(const QString& text);
    void applyColors();

    QLineEdit* field_;
    QWidget* clear_;
    QShortcut* find_;
    std::function<void(const QString&)> onChange_;
    std::optional<Appearance> coloredFor_;
};

} // namespace quorvel
