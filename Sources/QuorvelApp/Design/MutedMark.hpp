#pragma once
// A grey disc with a white symbol: the neutral mark beside a word that says "no change" or "not known".

#include <QWidget>

#include <string>

namespace quorvel {

class MutedMark : public QWidget {
public:
    MutedMark(std::string symbol, int diameter, double glyphSize, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    double glyphSize_;
};

} // namespace quorvel
