#pragma once
// The Startup Items screen: what starts by itself with this computer, split into the user's own helpers (with
// switches) and what is set up for every user, the leftovers of removed apps with a way to clear them, and a
// way into the desktop's own autostart settings. The list is read off the main thread each time the screen
// opens and again after a change was made; a switch always shows the system's state as last read, never the
// click.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelCore/Startup/StartupItem.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

class AppModel;
class Pane;
class PartHeader;
class SearchField;

class StartupScreen : public QWidget {
public:
    explicit StartupScreen(AppModel& model, QWidget* parent = nullptr);

    Pane* pane() const { return pane_; }
    SearchField* searchField() const { return search_; }
    PartHeader* header() const { return header_; }
    const std::vector<StartupItem>& items() const { return items_; }
    bool isLoaded() const { return loaded_; }
    int reads() const { return load_.starts(); }

    // Asks before switching `item` on or off; after a change the list is read again.
    void setEnabled(bool enable, const StartupItem& item);
    // Asks before moving the files of `items` to the Trash; the list is read again after.
    void remove(const std::vector<StartupItem>& items);

private:
    void load();
    void refresh();
    QWidget* buildBody();
    QWidget* buildLeftovers(const std::vector<StartupItem>& leftovers);
    QWidget* buildSection(const std::string& title, const std::string& caption,
                          const std::vector<StartupItem>& items, std::optional<std::size_t> limit);
    QWidget* buildRow(const StartupItem& item, bool isFirst);
    QWidget* buildLeftoverRow(const StartupItem& item, bool isFirst);
    QWidget* buildLoginItems();

    AppModel& model_;
    Pane* pane_ = nullptr;
    SearchField* search_ = nullptr;
    PartHeader* header_ = nullptr;
    SectionBody body_;
    std::vector<StartupItem> items_;
    bool loaded_ = false;
    std::string searchText_;
    bool showAllBackground_ = false;
    KeyedLoad<std::vector<StartupItem>> load_;
};

} // namespace quorvel
