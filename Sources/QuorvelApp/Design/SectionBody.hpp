#pragma once
// The part of a screen section that is built anew from the app model on each published change: the old
// body goes, the new one takes its place in the same layout slot. One publish changes the snapshot, the verdict
// and the timeline one after the other; the section is rebuilt once for all of them.

#include <QMetaObject>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace quorvel {

class SectionBody {
public:
    explicit SectionBody(QVBoxLayout* slot) : slot_(slot) {}

    // Puts `body` in the slot in place of the previous one; none leaves the slot empty.
    void replace(QWidget* body)
    {
        if (body_ != nullptr) {
            body_->hide();
            body_->deleteLater();
        }
        body_ = body;
        if (body_ != nullptr)
            slot_->addWidget(body_);
    }
    QWidget* body() const { return body_; }
    QVBoxLayout* slot() const { return slot_; }

    // Runs `refresh` once on the next turn of the main loop, however many changes arrive before it.
    void scheduleRefresh(QObject* owner, std::function<void()> refresh)
    {
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(
            owner,
            [this, refresh = std::move(refresh)] {
                pending_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    }

private:
    QVBoxLayout* slot_;
    QWidget* body_ = nullptr;
    bool pending_ = false;
};

} // namespace quorvel
