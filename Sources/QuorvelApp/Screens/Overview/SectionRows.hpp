#pragma once
// The rows of an overview section's list, kept from publish to publish: a publish shows its items in the rows
// already there and only adds or drops rows at the end. While there is nothing to list, one quiet row shows
// alone in the list's place.

#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SectionBody.hpp"

#include <cstddef>
#include <vector>

namespace quorvel {

template <typename Row>
class SectionRows {
public:
    explicit SectionRows(SectionBody& body) : body_(body) {}

    // Shows the list with `count` rows, the missing ones made at its end by `make(isFirst)`; returns the rows,
    // in order, to show a publish's items in.
    template <typename Make>
    const std::vector<Row*>& show(std::size_t count, Make make)
    {
        if (list_ == nullptr) {
            list_ = new GroupList;
            body_.replace(list_);
        }
        while (rows_.size() > count) {
            rows_.back()->hide();
            rows_.back()->deleteLater();
            rows_.pop_back();
        }
        while (rows_.size() < count) {
            Row* row = make(rows_.empty());
            list_->addRow(row);
            rows_.push_back(row);
        }
        return rows_;
    }

    // Shows the row `make()` returns alone in place of the list, unless the quiet row shows already.
    template <typename Make>
    void showQuiet(Make make)
    {
        if (list_ == nullptr && body_.body() != nullptr)
            return;
        auto* list = new GroupList;
        list->addRow(make());
        body_.replace(list);
        list_ = nullptr;
        rows_.clear();
    }

private:
    SectionBody& body_;
    // The list of rows (none while the quiet row shows).
    GroupList* list_ = nullptr;
    std::vector<Row*> rows_;
};

} // namespace quorvel
