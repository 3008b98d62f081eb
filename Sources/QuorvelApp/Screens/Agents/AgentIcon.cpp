/*
 * Shows either an installed app's icon or a drawn symbol for an agent. The constructor decides:
 * with a known app path it adds a child widget that fills the icon, and paintEvent() then stays
 * idle; without one, paintEvent() draws the symbol. Both consult appPath(), which reads one table
 * shared by all icons, so they cannot disagree.
 */
#include "QuorvelApp/Screens/Agents/AgentIcon.hpp"

#include "Platform/Bundles/DesktopAppCatalog.hpp"
#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/DesignAccessibility.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

// The first id the catalog knows, as its app's bundle path.
std::optional<std::string> firstInstalled(const DesktopAppCatalog& catalog, const std::vector<std::string>& ids)
{
    // The order of the ids decides, not that of the catalog: with both "chatgpt" and
    // "com.openai.codex" installed, Codex gets the latter, which stands earlier in its list.
    for (const std::string& id : ids)
        if (const DesktopApp* app = catalog.appWithID(id))
            return app->bundlePath;
    return std::nullopt;
}

} // namespace

AgentIcon::AgentIcon(AgentKind kind, double size, QWidget* parent) : QWidget(parent), kind_(kind), size_(size)
{
    // Widget sides are whole numbers, so a fractional size is rounded up to avoid clipping: 22.5
    // gives 23.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    markAsDecoration(this);
    if (const std::optional<std::string>& path = appPath()) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppIcon(path, false, size));
    }
}

const std::optional<std::string>& AgentIcon::appPath() const
{
    // at() throws for a missing key. appsIn() therefore makes an entry for each kind in
    // allAgentKinds, an empty one when no app is found.
    return apps().at(kind_);
}

// Any kind other than claudeCode gets the Codex list, so a new agent kind needs its own branch
// here. The lists are static, which keeps the returned references valid.
const std::vector<std::string>& AgentIcon::candidates(AgentKind kind)
{
    // The ids the desktop apps' Linux packages install their entries under; the Codex app first, then ChatGPT.
    static const std::vector<std::string> claude{"claude-desktop", "Claude", "claude"};
    static const std::vector<std::string> codex{"codex-desktop", "com.openai.codex", "chatgpt", "ChatGPT",
                                                "com.openai.chatgpt"};
    return kind == AgentKind::claudeCode ? claude : codex;
}

AgentIcon::Apps AgentIcon::appsIn(const DesktopAppCatalog& catalog)
{
    Apps found;
    for (AgentKind kind : allAgentKinds)
        found[kind] = firstInstalled(catalog, candidates(kind));
    return found;
}

const AgentIcon::Apps& AgentIcon::apps()
{
    // A function-local static: filled exactly once, even when first asked from several places.
    static const Apps machine = appsIn(DesktopAppCatalog::load(DesktopAppCatalog::systemOptions()));
    return machine;
}

void AgentIcon::paintEvent(QPaintEvent*)
{
    if (appPath())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol is scaled with the icon: at size 22 it is drawn at 22 * 0.6 = 13.2.
    drawSymbol(painter, QRectF(0, 0, size_, size_), "terminal", size_ * symbolScale, FontWeight::regular,
               Theme::label2.in(appearanceOf(this)));
}

} // namespace quorvel
