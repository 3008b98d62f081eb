#pragma once
// One of the two lower sections of the Developer screen: a section header and a list of rows, either one
// message row or one row per container or service. Display only; it is rebuilt when the load finishes.

#include "QuorvelApp/Screens/Developer/DeveloperScreenContent.hpp"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace quorvel {

class SectionHeader;
class TextLabel;

class DeveloperFactSection : public QWidget {
public:
    enum class Kind { docker, homebrew };

    static constexpr double separatorInset = 52;

    DeveloperFactSection(Kind kind, const QString& title, QWidget* parent = nullptr);

    void show(const DeveloperFactList& list);
    const DeveloperFactList& shown() const { return shown_; }
    SectionHeader* header() const { return header_; }

private:
    QWidget* messageRow(const DeveloperFactList& list);
    QWidget* itemRow(const DeveloperFactRow& row, bool isFirst);

    Kind kind_;
    QString title_;
    DeveloperFactList shown_;
    QVBoxLayout* column_;
    SectionHeader* header_ = nullptr;
    QWidget* list_ = nullptr;
};

} // namespace quorvel
