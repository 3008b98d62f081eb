#pragma once
// The header at the top of a part screen: the status chip, the verdict in large bold type (an accessibility
// heading, read first) and the detail under it, at most 660 wide. A new publish changes the texts in place.

#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"

#include <QWidget>

namespace quorvel {

class StatusWord;
class TextLabel;

class PartHeader : public QWidget {
public:
    static constexpr int detailWidth = 660;

    explicit PartHeader(const PartHeaderContent& content, QWidget* parent = nullptr);

    void setContent(const PartHeaderContent& content);
    const PartHeaderContent& content() const { return content_; }

    StatusWord* statusWord() const { return status_; }
    TextLabel* titleLabel() const { return title_; }
    TextLabel* detailLabel() const { return detail_; }

private:
    PartHeaderContent content_;
    StatusWord* status_;
    TextLabel* title_;
    TextLabel* detail_;
};

} // namespace quorvel
