#pragma once
// The helper client as the app model drives it (AppServices' HelperLink): batches of statistics and refresh.

#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/Model/AppServices.hpp"

namespace quorvel {

class HelperClientLink final : public HelperLink {
public:
    explicit HelperClientLink(HelperClient& client) : client_(client) {}
    void setOnStats(std::function<void(std::vector<ProcessStatsWire>)> onStats) override
    {
        client_.setOnStats(std::move(onStats));
    }
    void refresh() override { client_.refresh(); }

private:
    HelperClient& client_;
};

} // namespace quorvel
