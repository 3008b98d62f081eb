// What the app does to other programs at the person's request.

#include "QuorvelApp/Model/AppModel.hpp"

namespace quorvel {

void AppModel::perform(const FixAction& action, const Finding& finding, std::optional<Uuid> alertID)
{
    notePendingFix(finding);
    pendingAlert_ = alertID;
    showInApps(finding.groupID, finding.process);
}

} // namespace quorvel
