/*
 * Lets the user connect AI apps to Quorvel and install its command-line tool, and shows what is
 * set up now. refresh() reads the state from the connector and the tool and then rebuilds both
 * sections, so the widgets hold no state that must be kept in step. Connecting runs from ask()
 * through the model's confirmation to connectApp(), which keeps a sentence in note_ and refreshes.
 * The switch and the Copy button need only the assistants section and rebuild just that.
 * Rebuilding removes the control that was clicked, so its deletion, or the whole rebuild, is put
 * off until the click is over.
 */
#include "QuorvelApp/Settings/IntegrationSettings.hpp"

#include "Platform/Settings/SettingKeys.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Settings/SettingRow.hpp"
#include "QuorvelApp/Settings/SettingsPage.hpp"
#include "QuorvelApp/Settings/SettingsText.hpp"
#include "QuorvelApp/Settings/TerminalPreview.hpp"
#include "QuorvelCore/Integrations/AIAppConnector.hpp"
#include "QuorvelCore/Integrations/CommandLineTool.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Model/RawValue.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <filesystem>

namespace quorvel {

using namespace settingsPage;

namespace {

// Gives both halves of the dynamic color the same value, so an icon's color doesn't change with
// the appearance.
constexpr DynamicColor fixed(int r, int g, int b)
{
    return DynamicColor{Theme::rgb(r, g, b), Theme::rgb(r, g, b)};
}

// The order here is the order of the rows on the page. An app missing from this list is neither
// looked up by refresh() nor given a row.
constexpr AIApp allApps[] = {AIApp::claudeDesktop, AIApp::claudeCode, AIApp::codex, AIApp::cursor};

// One AI app: its icon, its name and "Connected" or "Connect", under a hairline inset like a filled row's.
class AppRow : public QWidget {
public:
    AppRow(const std::string& name, QWidget* trailing)
    {
        setMinimumHeight(42);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 7, 14, 7);
        // The margin, the icon and this spacing add up to where the name begins: 14 + 26 + 12 =
        // 52. paintEvent starts its hairline at that same 52, so a change to one needs the other.
        row->setSpacing(12);
        // No agent's desktop app is looked up here: every app gets the terminal mark.
        row->addWidget(new SymbolView("terminal", 26 * 0.6, FontWeight::regular, Theme::label2, QSizeF(26, 26)));
        // The stretch of 1 gives the name the spare width and pushes the trailing control to the
        // right edge.
        row->addWidget(new TextLabel(QString::fromStdString(name), Fonts::body13, Theme::label), 1);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(52, 0, width() - 52, 1), Theme::separator.in(appearanceOf(this)));
    }
};

// The rounded box of the snippet with its Copy button.
class SnippetBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, Theme::grouped.in(appearanceOf(this)));
    }
};

// Empties a section before it is rebuilt. takeAt(0) moves the next item to the front each time, so
// the loop ends when the layout returns null. The layout gives up ownership of an item it hands
// out, so the item is deleted here. Its widget is deleted later, because the caller may be running
// inside that widget's click handler, as when changeTool() is started by its own button.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

IntegrationSettings::IntegrationSettings(SettingsContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    // The switch's value is read here once and then kept by setMcpOn(); refresh() doesn't read it
    // again. The settings pointer must not be null.
    mcpOn_ = SettingKeys::integrationsMcp.read(*context_.settings);
    toolInstalled_ = context_.commandLine && context_.commandLine->isInstalled();
    QVBoxLayout* page = column(this);
    page->addWidget(heading(quorvel::tr("AI assistants")));
    // Each section that changes gets its own holder, so it can be emptied and filled again without
    // disturbing the headings or the order of the page.
    assistants_ = new QWidget;
    assistantsLayout_ = column(assistants_);
    page->addWidget(assistants_);
    page->addWidget(heading(quorvel::tr("Command line")));
    commandRow_ = new QWidget;
    commandLayout_ = column(commandRow_);
    page->addWidget(commandRow_);

    auto* shortcuts = new GroupList;
    // The path is shown only if the command exists. This row is built once and is not part of
    // refresh().
    const std::optional<std::string> intents =
        hasShortcuts() ? std::optional(SettingsText::tildePath(intentsCommand().string(), context_.home)) : std::nullopt;
    shortcuts->addRow(new SettingRow(SettingRowLook{quorvel::tr("Shortcuts"), SettingsText::shortcutsCaption(intents),
                                                    "square.on.square", fixed(255, 45, 85), true, false, true},
                                     nullptr));
    page->addWidget(shortcuts);
    // Fills the two empty holders, so it must follow the creation of both layouts.
    refresh();
}

std::string IntegrationSettings::displayName(AIApp app)
{
    switch (app) {
    case AIApp::claudeDesktop:
        return "Claude";
    case AIApp::claudeCode:
        return "Claude Code";
    case AIApp::codex:
        return "Codex";
    case AIApp::cursor:
        return "Cursor";
    }
    // Reached only by a value outside the enumeration; the switch covers the apps in allApps.
    return "";
}

std::filesystem::path IntegrationSettings::intentsCommand() const
{
    // With bundle contents of /A/Contents this gives /A/Contents/PlugIns/QuorvelIntents. It only
    // builds the path; hasShortcuts() checks that it exists.
    return std::filesystem::path(context_.bundleContents) / "PlugIns" / "QuorvelIntents";
}

bool IntegrationSettings::hasShortcuts() const
{
    std::error_code error;
    // The check for an empty folder comes first, because the path would otherwise be relative and
    // be looked up in the working directory. With the error code passed in, a lookup that fails
    // counts as absent and doesn't throw.
    return !context_.bundleContents.empty() && std::filesystem::exists(intentsCommand(), error);
}

void IntegrationSettings::refresh()
{
    // Both sets start empty, so an app that has gone since the last look drops out. Without a
    // connector they stay empty, and the page says that no app was found.
    installed_.clear();
    connected_.clear();
    if (context_.connector)
        for (AIApp app : allApps) {
            if (context_.connector->isInstalled(app))
                installed_.insert(app);
            // Asked separately from isInstalled, since an app can be connected without being found
            // as installed.
            if (context_.connector->isConnected(app))
                connected_.insert(app);
        }
    toolInstalled_ = context_.commandLine && context_.commandLine->isInstalled();
    rebuildAssistants();
    rebuildCommandLine();
}

void IntegrationSettings::setMcpOn(bool on)
{
    mcpOn_ = on;
    SettingKeys::integrationsMcp.write(*context_.settings, on);
    // Uses the sets from the last refresh(), so switching on doesn't look for apps again.
    rebuildAssistants();
}

void IntegrationSettings::rebuildAssistants()
{
    clear(assistantsLayout_);
    auto* group = new GroupList;
    group->addRow(new SettingRow(
        SettingRowLook{quorvel::tr("MCP server"),
                       quorvel::tr("Let Claude, Codex or Cursor ask Quorvel about your Mac. Read-only. Quitting anything needs "
                          "your OK."),
                       "sparkles", fixed(88, 86, 214), true, false, true},
        toggle(mcpOn_, quorvel::tr("MCP server"), [this](bool on) {
            // The page is rebuilt after the switch has finished its own click.
            QMetaObject::invokeMethod(this, [this, on] { setMcpOn(on); }, Qt::QueuedConnection);
        })));
    if (mcpOn_) {
        bool any = false;
        for (AIApp app : allApps) {
            // An app is left out only if it is neither installed nor connected. One that is
            // connected but not found as installed still gets its row with the word Connected.
            if (!installed_.count(app) && !connected_.count(app))
                continue;
            any = true;
            // The cast gives both branches of the conditional one pointer type, which the language
            // requires for two different widget classes.
            QWidget* trailing = connected_.count(app)
                                    ? static_cast<QWidget*>(new StatusWord(q(quorvel::tr("Connected")), Tone::ok, 12))
                                    : button(quorvel::tr("Connect"), CapsuleButtonStyle::Kind::secondary,
                                             CapsuleButtonStyle::Size::small, [this, app] { ask(app); });
            group->addRow(new AppRow(displayName(app), trailing));
        }
        if (!any)
            group->addRow(new SettingRow(SettingRowLook{quorvel::tr("No AI app found on this Mac"),
                                                        quorvel::tr("Paste the lines below into your app's MCP settings."),
                                                        std::nullopt, Theme::blue, false, false, false},
                                         nullptr));
    }
    assistantsLayout_->addWidget(group);
    if (!mcpOn_) {
        assistantsLayout_->addWidget(wrappedText(
            q(quorvel::tr("It is off, and nothing listens for connections. When it is on, the AI app starts Quorvel's helper "
                 "tool on this Mac and talks to it directly: no network, no account.")),
            Fonts::caption12, Theme::label3));
        // With the server off, the app rows, the snippet and the note are all left out. note_
        // keeps its text and shows again when the server is switched on.
        return;
    }
    auto* box = new SnippetBox;
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 14, 14, 14);
    boxRow->setSpacing(12);
    // One label per line: a label shows a line break in its text as a visible escape.
    auto* snippet = new QWidget;
    auto* snippetLines = new QVBoxLayout(snippet);
    snippetLines->setContentsMargins(0, 0, 0, 0);
    snippetLines->setSpacing(3);
    const QString text = q(context_.connector ? context_.connector->snippet() : std::string());
    // Empty lines are kept as labels of their own, so blank lines in the snippet survive. An empty
    // text still splits into one empty line.
    for (const QString& line : text.split(QLatin1Char('\n')))
        snippetLines->addWidget(wrappedText(line, Fonts::mono12, Theme::label2));
    boxRow->addWidget(snippet, 1, Qt::AlignTop);
    // The copy is queued because copySnippet() rebuilds this section, including the button being
    // clicked.
    boxRow->addWidget(button(copied_ ? quorvel::tr("Copied") : quorvel::tr("Copy"), CapsuleButtonStyle::Kind::secondary,
                             CapsuleButtonStyle::Size::small,
                             [this] { QMetaObject::invokeMethod(this, [this] { copySnippet(); }, Qt::QueuedConnection); }),
                      0, Qt::AlignTop);
    assistantsLayout_->addWidget(box);
    if (note_)
        assistantsLayout_->addWidget(wrappedText(q(*note_), Fonts::caption12, Theme::label3));
}

void IntegrationSettings::rebuildCommandLine()
{
    clear(commandLayout_);
    auto* group = new GroupList;
    // Ends up as one of three: the word with a Remove button, the word alone, or the install
    // button.
    QWidget* trailing = nullptr;
    if (toolInstalled_) {
        auto* installedWord = new StatusWord(q(quorvel::tr("Installed")), Tone::ok, 12);
        // Only the link in /usr/local/bin can be removed from here; one found elsewhere is left alone.
        if (context_.commandLine && context_.commandLine->canRemove())
            trailing = pair(installedWord,
                            button(quorvel::tr("Remove"), CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::small,
                                   [this] { changeTool(false); }),
                            10);
        else
            trailing = installedWord;
    } else {
        trailing = button(quorvel::tr("Install Command Line Tool"), CapsuleButtonStyle::Kind::secondary,
                          CapsuleButtonStyle::Size::regular, [this] { changeTool(true); });
    }
    group->addRow(new SettingRow(SettingRowLook{quorvel::tr("The quorvel command"),
                                                quorvel::tr("The same answers in Terminal, or on another Mac over SSH."),
                                                "terminal.fill", fixed(28, 28, 30), true, false, true},
                                 trailing));
    // A new preview is made at each rebuild, from the model, which must not be null here.
    auto* preview = new TerminalPreview(*context_.model);
    group->addRow(preview);
    commandLayout_->addWidget(group);
}

void IntegrationSettings::copySnippet()
{
    if (context_.copy && context_.connector)
        context_.copy(context_.connector->snippet());
    // Nothing sets this back, so the button keeps the word Copied through later rebuilds of this
    // page.
    copied_ = true;
    rebuildAssistants();
}

std::string IntegrationSettings::message(AIApp app) const
{
    const std::string preview = context_.connector ? context_.connector->preview(app) : std::string();
    // For this app the preview is introduced as something Quorvel runs, so no settings file is
    // named. For the others the text names the file that will be changed, with the home folder
    // shortened.
    if (app == AIApp::claudeCode)
        return quorvel::tr("Quorvel runs this for you:") + "\n\n" + preview;
    const std::optional<std::string> path = AIAppConnector::configPath(app, context_.home);
    return trf("Quorvel adds this to %@ and keeps a copy of the old file next to it:",
               SettingsText::tildePath(path.value_or(""), context_.home)) +
           "\n\n" + preview;
}

void IntegrationSettings::ask(AIApp app)
{
    // Nothing is changed at this point: connectApp() is handed over as the action for the
    // confirmation and the preview is shown in the message.
    context_.model->confirm(trf("Add Quorvel to %@?", displayName(app)), message(app), quorvel::tr("Add"), false,
                            [this, app] { connectApp(app); });
}

void IntegrationSettings::connectApp(AIApp app)
{
    if (!context_.connector)
        return;
    if (context_.connector->connect(app))
        note_ = trf("Quorvel couldn't change %@'s settings, so it left them alone. Paste the lines above into its MCP "
                    "settings instead.",
                    displayName(app));
    else
        note_ = AIAppConnector::restartHint(app);
    // Reads the connections again, so the row follows what the connector now reports, and rebuilds
    // the section so that the new note appears.
    refresh();
}

void IntegrationSettings::changeTool(bool install)
{
    if (!context_.commandLine)
        return;
    const std::optional<std::string> failure = install ? context_.commandLine->link() : context_.commandLine->unlink();
    // An empty result means success. Cancelling is the user's own choice and is not reported, so
    // note_ keeps whatever it held before, as it does after a success.
    if (failure && *failure != CommandLineTool::cancelled)
        note_ = *failure;
    // The row is set from a new look at the tool and not from the request, so a cancelled or
    // failed change leaves it showing what is really there.
    refresh();
}

} // namespace quorvel
