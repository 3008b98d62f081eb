#pragma once
// The round mute button of an app row: a speaker, struck through and red on a red tint while muted.

#include <QAbstractButton>

namespace quorvel {

class MuteButton : public QAbstractButton {
public:
    static constexpr int diameter = 28;

    explicit MuteButton(QWidget* parent = nullptr);

    void setMuted(bool muted, const QString& accessibleName);
    bool isMuted() const { return muted_; }
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool muted_ = false;
};

// A rounded square in a colour holding a white symbol (the switch row's tile).
class SymbolTile : public QWidget {
public:
    SymbolTile(const char* symbol, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const char* symbol_;
};

} // namespace quorvel
