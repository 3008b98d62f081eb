/*
 * Turns startup items into the words and sections the screen draws, through free functions that
 * keep no state of their own and return new values. A list goes through shown() first, and
 * leftovers(), yours() and system() then split the result so that each item lands in exactly one
 * section. name() and what() both ask the guide first and fall back to the item's own fields, and
 * what() calls name() to avoid showing the label twice. deletedApp() decides which sentence
 * leftoverReason() uses. The remaining functions word the questions and results around a change.
 */
#include "QuorvelApp/Screens/Startup/StartupScreenContent.hpp"

#include "Platform/Bundles/BundlePaths.hpp"
#include "QuorvelApp/Screens/Apps/SearchQuery.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>

namespace quorvel::startupScreen {

namespace {

using Scope = StartupItem::Scope;

// Copies the items that pass `keep` and leaves their order as it was, so every section follows the
// order of the list it came from.
std::vector<StartupItem> where(const std::vector<StartupItem>& items, auto keep)
{
    std::vector<StartupItem> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept), keep);
    return kept;
}

// Shares isLeftover() with the section filters, so the header's count and the leftovers section
// agree when given the same items.
std::size_t leftoverCount(const std::vector<StartupItem>& items)
{
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [](const StartupItem& item) { return item.isLeftover(); }));
}

// Drops the folders first and the extension second: "/Applications/Foo.app" becomes "Foo.app",
// then "Foo".
std::string fileStem(std::string_view path)
{
    return std::string(TextParsing::withoutExtension(TextParsing::lastComponent(path)));
}

// The guide's entry for the item's program; developer tools are named by the other rules.
std::optional<GuideEntry> guideEntry(const StartupItem& item, const ProcessGuide* guide)
{
    if (!guide || !item.programPath)
        return std::nullopt;
    const std::string program(TextParsing::lastComponent(*item.programPath));
    // Only the file name and the full path take part in the match; the other three arguments are
    // left empty.
    auto match = guide->match(program, item.programPath, std::optional<std::string>(), std::nullopt, std::nullopt);
    if (!match || match->entry.category == "developer")
        return std::nullopt;
    return match->entry;
}

} // namespace

std::vector<StartupItem> shown(const std::vector<StartupItem>& items, std::string_view search)
{
    const SearchQuery query(search);
    // A blank search skips the filter and returns the whole list, items without an app name
    // included.
    if (query.isEmpty())
        return items;
    return where(items, [&](const StartupItem& item) {
        // An item without an app name is compared as an empty string there, so its label decides.
        return query.matches(item.label) || query.matches(item.appName.value_or(""));
    });
}

std::vector<StartupItem> leftovers(const std::vector<StartupItem>& shown)
{
    return where(shown, [](const StartupItem& item) { return item.isLeftover(); });
}

std::vector<StartupItem> yours(const std::vector<StartupItem>& shown)
{
    // The leftover test comes first, so a leftover in the user's own scope is not listed a second
    // time here.
    return where(shown, [](const StartupItem& item) { return !item.isLeftover() && item.scope == Scope::userAgent; });
}

std::vector<StartupItem> system(const std::vector<StartupItem>& shown)
{
    // Everything outside the user's scope counts as the machine's, which takes in system agents
    // and system daemons alike.
    return where(shown, [](const StartupItem& item) { return !item.isLeftover() && item.scope != Scope::userAgent; });
}

// With 5 items of which 2 are leftovers, the status is "2 to tidy up" in the warning tone and the
// title reads "5 background items start with your Mac. 2 are left over from deleted apps." With no
// leftovers the status is "Tidy" and the second sentence is absent.
PartHeaderContent header(const std::vector<StartupItem>& items, bool loaded)
{
    PartHeaderContent content;
    const std::size_t count = items.size();
    const std::size_t left = leftoverCount(items);
    if (!loaded) {
        content.status = tr("Checking");
        content.tone = Tone::mute;
        content.title = tr("Looking at what starts with your Mac.");
    } else {
        content.status = left > 0 ? trf("%lld to tidy up", left) : tr("Tidy");
        content.tone = left > 0 ? Tone::warn : Tone::ok;
        content.title = count == 1 ? tr("1 background item starts with your Mac.")
                                   : trf("%lld background items start with your Mac.", count);
        if (left > 0)
            content.title += " " + (left == 1 ? tr("1 is left over from a deleted app.")
                                              : trf("%lld are left over from deleted apps.", left));
    }
    // Counted from the items as they stand: before the first read there are none, so no leftover sentence.
    if (left > 0)
        content.detail = tr("Removing the leftovers is safe, because the programs they would start are gone.") + " ";
    // Appended rather than assigned, because the leftover sentence may already be there with its
    // trailing space.
    content.detail += tr("macOS lists these by developer name, so Quorvel shows the app each one belongs to.");
    return content;
}

std::string subtitle(const std::vector<StartupItem>& items, bool loaded)
{
    if (!loaded)
        return tr("Reading what starts with your Mac\u2026");
    // Leftovers count here too, unlike in yours(). With 9 items, 4 of them in the user's scope,
    // the line says 4 for you and 5 for every user; `own` cannot exceed the size, so the
    // subtraction never wraps.
    const auto own = static_cast<std::size_t>(std::count_if(
        items.begin(), items.end(), [](const StartupItem& item) { return item.scope == Scope::userAgent; }));
    return trf("%lld background items \u00B7 %lld for you, %lld for every user", items.size(), own,
               items.size() - own);
}

std::string name(const StartupItem& item, const ProcessGuide* guide)
{
    if (auto entry = guideEntry(item, guide))
        return entry->displayName;
    // A desktop entry names itself for people; launchd jobs and units carry no such name.
    if (item.displayName)
        return *item.displayName;
    if (item.appName)
        return trf("%@ helper", *item.appName);
    // An item without a path stops here, so the dereference below has a value. Only a missing
    // program is named after the bundle its path lay in; one that still exists keeps its label.
    if (!item.programPath || item.programExists)
        return item.label;
    if (auto app = BundlePaths::outermostApp(*item.programPath))
        return trf("%@ helper", fileStem(*app));
    return item.label;
}

std::string what(const StartupItem& item, const ProcessGuide* guide)
{
    // A guide entry replaces the whole line, so neither the label nor the scope is added to it.
    if (auto entry = guideEntry(item, guide))
        return entry->whatItDoes;
    std::vector<std::string> parts;
    if (item.appName)
        parts.push_back(trf("Belongs to %@", *item.appName));
    else if (item.programPath)
        parts.push_back(trf("Starts %@", std::string(TextParsing::lastComponent(*item.programPath))));
    // The label is added only when the row's name is something else. An item of app Foo labelled
    // "foo.agent" and named "Foo helper" reads "Belongs to Foo · foo.agent"; as a system daemon it
    // also gets "runs as the system".
    if (name(item, guide) != item.label)
        parts.push_back(item.label);
    if (item.scope == Scope::systemDaemon)
        parts.push_back(tr("runs as the system"));
    else if (parts.empty())
        parts.push_back(item.scope == Scope::systemAgent ? tr("Installed for every user") : tr("In your account"));
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : " \u00B7 ") + part;
    return joined;
}

std::optional<std::string> deletedApp(const StartupItem& item)
{
    if (!item.isLeftover())
        return std::nullopt;
    // The dereference relies on isLeftover() being true only for items that have a program path.
    if (auto app = BundlePaths::outermostApp(*item.programPath))
        return fileStem(*app);
    return std::nullopt;
}

std::string withTilde(const std::string& path, const std::string& home)
{
    std::string_view root = home;
    // Trailing slashes go so that "/Users/al/" and "/Users/al" act alike. The size test leaves a
    // lone "/" standing, which the next check turns away together with an empty home, since
    // neither can be shortened.
    while (root.size() > 1 && root.back() == '/')
        root.remove_suffix(1);
    if (root.empty() || root == "/" || !path.starts_with(root))
        return path;
    if (path.size() == root.size())
        return "~";
    // The prefix must end at a folder boundary. With home "/Users/al", index 9 of "/Users/al/bin"
    // is "/" and the result is "~/bin", while index 9 of "/Users/alice" is "i" and the path stays
    // whole.
    if (path[root.size()] != '/')
        return path;
    return "~" + path.substr(root.size());
}

std::string leftoverReason(const StartupItem& item, const std::string& home)
{
    if (auto app = deletedApp(item))
        return trf("%@ isn't on this Mac any more, but this still tries to start with it.", *app);
    return trf("It would start %@, which is no longer on this Mac.", withTilde(item.programPath.value_or(""), home));
}

SectionRows sectionRows(std::size_t count, std::optional<std::size_t> limit)
{
    // No limit means every item gets a row. With a limit of 6, a count of 6 gives {6, 0} and a
    // count of 9 gives {6, 3}.
    if (!limit || count <= *limit)
        return {count, 0};
    return {*limit, count - *limit};
}

std::string emptySectionText(bool loaded)
{
    return loaded ? tr("Nothing here.") : tr("Reading\u2026");
}

std::string leftoverTitle(std::size_t count)
{
    return count == 1 ? tr("Left over from a deleted app") : tr("Left over from deleted apps");
}

std::vector<StartupItem> removableLeftovers(const std::vector<StartupItem>& leftovers)
{
    // Only the scope is tested here, so the caller must pass a list that leftovers() has already
    // filtered. Three leftovers with one in the user's scope give an empty result.
    auto own = where(leftovers, [](const StartupItem& item) { return item.scope == Scope::userAgent; });
    return own.size() >= 2 ? own : std::vector<StartupItem>{};
}

Dialog switchQuestion(bool enable, const std::string& name)
{
    Dialog dialog;
    if (enable) {
        dialog.title = trf("Let %@ start with your Mac again?", name);
        dialog.text = tr("It starts again the next time you log in.");
        dialog.button = tr("Switch On");
    } else {
        dialog.title = trf("Stop %@ starting with your Mac?", name);
        dialog.text = tr("It stays installed and won't start the next time you log in. You can switch it back on "
                         "here at any time.");
        dialog.button = tr("Switch Off");
    }
    return dialog;
}

Dialog removeQuestion(const std::vector<StartupItem>& items, const ProcessGuide* guide)
{
    Dialog dialog;
    // front() is read only when there is exactly one item, so an empty list takes the counted
    // wording and never touches it.
    dialog.title = items.size() == 1 ? trf("Remove %@?", name(items.front(), guide))
                                     : trf("Remove %lld leftovers?", items.size());
    dialog.text =
        tr("The program it would start is already gone. Its settings file goes to the Trash, where you can put it "
           "back.");
    dialog.button = tr("Move to Trash");
    return dialog;
}

std::string switchRefused()
{
    return tr("macOS didn't accept that change.");
}

std::string removeResult(bool allMoved)
{
    // One failed move is enough for the second message, even when the others succeeded.
    return allMoved ? tr("Moved to the Trash") : tr("Some couldn't be moved. Show them in Finder to remove them.");
}

} // namespace quorvel::startupScreen
