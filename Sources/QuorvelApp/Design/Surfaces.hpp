#pragma once
// The surfaces screens are built from: Card, GroupList with its GroupRows, Hairline and Meter.

#include "QuorvelApp/Design/DynamicColor.hpp"

#include <QMargins>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

// A rounded block on the pane, full width, its content inset by the caller's padding at the leading edge.
class Card : public QWidget {
public:
    explicit Card(QMargins padding, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
};

// Rows stacked with no gap on one rounded block. Rows are not clipped to the corners.
class GroupList : public QWidget {
public:
    explicit GroupList(QWidget* parent = nullptr);

    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
};

// One row of a GroupList: items left to right, at least 46 high, a separator above unless it is the first.
class GroupRow : public QWidget {
public:
    GroupRow(bool isFirst, double separatorInset, QWidget* parent = nullptr);

    QHBoxLayout* content() const { return content_; }
    bool isFirst() const { return isFirst_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* content_;
    bool isFirst_;
    double separatorInset_;
};

// A line 1 high across the width it is given.
class Hairline : public QWidget {
public:
    explicit Hairline(DynamicColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor color_;
};

// A horizontal bar showing a fraction: a neutral capsule track and a capsule fill from the leading edge.
// Assistive technologies read it as a progress bar whose value is its whole percentage ("50 percent").
class Meter : public QWidget {
public:
    Meter(double value, double height, DynamicColor color, QWidget* parent = nullptr);

    void setValue(double value);
    void setColor(DynamicColor color);
    double value() const { return value_; }
    double fillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
    double barHeight_;
    DynamicColor color_;
};

} // namespace quorvel
