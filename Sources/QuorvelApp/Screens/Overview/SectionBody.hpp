#pragma once
// The part of an overview section that is built anew from the app model on each published change: the old
// body goes, the new one takes its place in the same layout slot.

#include <QVBoxLayout>
#include <QWidget>

namespace quorvel {

class SectionBody {
public:
    explicit SectionBody(QVBoxLayout* slot) : slot_(slot) {}

    // Puts `body` in the slot in place of the previous one.
    void replace(QWidget* body)
    {
        if (body_ != nullptr) {
            body_->hide();
            body_->deleteLater();
        }
        body_ = body;
        slot_->addWidget(body_);
    }
    QWidget* body() const { return body_; }

private:
    QVBoxLayout* slot_;
    QWidget* body_ = nullptr;
};

} // namespace quorvel
