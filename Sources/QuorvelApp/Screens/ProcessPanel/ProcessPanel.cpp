/*
 * Shows the model's selection as one of three faces: plain, technical or stopped. refresh() is the
 * centre: the constructor, four model signals and the loader's onChange all lead to it, and it
 * takes the subject from heldSubject(), asks the loader for details and gives the card of the
 * chosen tab newly made texts. heldSubject() ties the panel to the process it showed first for a
 * selection; when that one is gone, showStopped() takes over and describes it from lastShown_. The
 * buttons act on subject_, which is empty while the stopped face is up.
 */
#include "QuorvelApp/Screens/ProcessPanel/ProcessPanel.hpp"

#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Apps/UserNames.hpp"
#include "QuorvelApp/Screens/ProcessPanel/CloseButton.hpp"
#include "QuorvelApp/Screens/ProcessPanel/PlainCard.hpp"
#include "QuorvelApp/Screens/ProcessPanel/TechnicalCard.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <ctime>
#include <thread>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Collects what the panel needs from the running app. The second constructor takes the same set
// from its caller, so the panel can work with other readers, threads and clocks.
ProcessPanel::Sources ProcessPanel::Sources::forModel(AppModel& model)
{
    const AppServices& services = model.services();
    Sources made;
    made.reader = [](const ProcessSample& process) { return ProcessDetails::read(process); };
    // The interactive runner is preferred, then the general background one. With neither, a
    // detached thread does the job, so the loader has something to call in each case.
    made.background = services.interactive ? services.interactive : services.background;
    if (!made.background)
        made.background = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
    made.main = services.main;
    made.cachedTrust = [](const std::string& path) { return TrustReader::shared().cached(path); };
    made.userName = [](std::uint32_t uid) { return UserNames::shared().name(uid); };
    made.home = services.home;
    const Clock* clock = services.clock;
    // The clock is held as a plain pointer and has to outlive the panel. Without one the time is
    // the system's, in whole seconds.
    made.now = [clock] { return clock != nullptr ? clock->now() : static_cast<double>(std::time(nullptr)); };
    return made;
}

ProcessPanel::ProcessPanel(AppModel& model, QWidget* parent) : ProcessPanel(model, Sources::forModel(model), parent)
{
}

// The loader is built from sources_, so sources_ has to be declared before loader_ in the class.
// sources_.main is dereferenced here and must not be null.
ProcessPanel::ProcessPanel(AppModel& model, Sources sources, QWidget* parent)
    : QWidget(parent), model_(model), sources_(std::move(sources)),
      loader_(std::make_unique<ProcessDetailsLoader>(sources_.reader, sources_.background, *sources_.main))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    faces_ = new QStackedLayout;
    plain_ = new PlainCard({[this] {
                                // subject_ is read at the moment of the click, so the button acts
                                // on what the panel shows then and does nothing once the subject
                                // has stopped.
                                if (const auto& subject = subject_) {
                                    if (subject->isWholeGroup)
                                        model_.quit(subject->group, std::nullopt, false);
                                    else
                                        model_.quit(subject->process, subject->group);
                                }
                            },
                            [this] { model_.setScreen(Screen::history); }});
    // These actions go to the one process on show, also when a whole row is selected; quitting a
    // row as a whole is left to the plain card.
    technical_ = new TechnicalCard({[this] {
                                        if (const auto& subject = subject_)
                                            model_.sample(subject->process);
                                    },
                                    [this] {
                                        if (const auto& subject = subject_)
                                            model_.toggleSuspend(subject->process);
                                    },
                                    [this](bool force) {
                                        if (const auto& subject = subject_)
                                            model_.technicalQuit(subject->process, subject->group, force);
                                    }});
    stopped_ = buildStopped();
    faces_->addWidget(plain_);
    faces_->addWidget(technical_);
    faces_->addWidget(stopped_);
    column->addLayout(faces_, 1);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works wherever the focus is in the window, not just inside the panel.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { close(); });

    // Set before the refresh() below, which starts the first read and relies on this call to show
    // its result.
    loader_->onChange = [this] { refresh(); };
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::selectionChanged, &AppModel::cardTabChanged,
                        &AppModel::suspendedChanged})
        connect(&model_, signal, this, [this] { refresh(); });
    // No signal has come yet, so the first face is chosen here.
    refresh();
}

// The loader goes first: a read still on its way finds it gone and changes nothing.
ProcessPanel::~ProcessPanel()
{
    loader_.reset();
}

// Only clears the model's selection; the panel neither hides nor deletes itself here.
void ProcessPanel::close()
{
    model_.setSelection(std::nullopt);
}

void ProcessPanel::paintEvent(QPaintEvent*)
{
    paneSurface::paint(this);
}

QWidget* ProcessPanel::buildHeader()
{
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(20, 14, 14, 0);
    line->setSpacing(0);
    picker_ = new SegmentedPicker({{QVariant(static_cast<int>(CardTab::plain)), q(quorvel::tr("Plain English"))},
                                   {QVariant(static_cast<int>(CardTab::technical)), q(quorvel::tr("Technical"))}},
                                  QVariant(static_cast<int>(model_.cardTab())));
    // A choice goes to the model, whose cardTabChanged signal leads to refresh(), and that sets
    // the face and the picker. The model's tab is the one that counts.
    picker_->setOnSelect([this](const QVariant& value) { model_.setCardTab(static_cast<CardTab>(value.toInt())); });
    auto* closeButton = new CloseButton;
    connect(closeButton, &QAbstractButton::clicked, this, [this] { close(); });
    // A spacer as wide as the close button keeps the switch in the middle.
    line->addSpacing(CloseButton::side);
    line->addStretch(1);
    line->addWidget(picker_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(closeButton, 0, Qt::AlignVCenter);
    return header;
}

// The title and the first sentence are fixed; ended_ stays empty until showStopped() fills it.
QWidget* ProcessPanel::buildStopped()
{
    auto* state = new QWidget;
    auto* column = new QVBoxLayout(state);
    column->setSpacing(6);
    column->addStretch(1);
    auto* title = new TextLabel(q(quorvel::tr("It has stopped")), Fonts::sectionTitle, Theme::label);
    title->setAlignment(Qt::AlignCenter);
    auto* text = new TextLabel(q(quorvel::tr("The process you picked is no longer running.")), Fonts::body13, Theme::label3);
    text->setAlignment(Qt::AlignCenter);
    text->setWrapping(true);
    QSizePolicy grows = text->sizePolicy();
    grows.setVerticalPolicy(QSizePolicy::Minimum);
    text->setSizePolicy(grows);
    ended_ = new TextLabel(QString(), Fonts::body13, Theme::label3);
    ended_->setAlignment(Qt::AlignCenter);
    ended_->setWrapping(true);
    ended_->setSizePolicy(grows);
    column->addWidget(title);
    column->addWidget(text);
    column->addWidget(ended_);
    column->addStretch(1);
    return state;
}

// Describes the subject from the copy made at the last good refresh, since the model may not have
// it any longer. Empty when nothing was shown for this selection.
std::string ProcessPanel::endedText() const
{
    if (!lastShown_)
        return {};
    const SelectedSubject& last = *lastShown_;
    // A whole app that is gone is named as the app; a process that ended in a row still there, as itself.
    if (last.isWholeGroup && !model_.group(last.group.id))
        return trf("%@ was using %@ of your computer and %@ of memory.", last.group.name,
                   Format::percent(last.group.cpuShare, false), Format::memory(last.group.memory));
    const ProcessSample& process = last.process;
    std::string memory = process.memory() ? Format::memory(*process.memory()) : std::string("\u2013");
    // A missing CPU figure is written as 0, a missing memory figure as a dash. The cast gives %lld
    // the type it expects whatever the type of the pid.
    return trf("%@ (%lld) was using %@ of a CPU core and %@ of memory.", process.name,
               static_cast<long long>(process.pid), Format::percent(process.cpuOfOneCore.value_or(0), false),
               memory);
}

// Decides what the panel may show now. Say a row is picked while process 10 stands for it, and
// later the model gives 11 for the same row: while 10 is still among the row's processes the panel
// stays with 10, and once it is gone the result is empty and the stopped face comes up.
std::optional<SelectedSubject> ProcessPanel::heldSubject()
{
    std::optional<SelectedSubject> subject = model_.selectedSubject();
    // This has to come before shownKey_ is used. Otherwise a new selection would be measured
    // against the process of the old one and could be reported as stopped.
    if (model_.selection() != followed_) {
        followed_ = model_.selection();
        shownKey_.reset();
        lastShown_.reset();
    }
    // shownKey_ is kept here, so the same process can come back into view if the model finds it
    // again.
    if (!subject)
        return std::nullopt;
    if (!shownKey_) {
        shownKey_ = subject->process.id();
        return subject;
    }
    if (subject->process.id() == *shownKey_)
        return subject;
    // The row now stands for another process: stay on the one shown while it still runs in the row, and
    // never move on to another by ourselves.
    for (const ProcessSample& process : subject->group.processes)
        if (process.id() == *shownKey_) {
            // Swaps in the process with its present figures and leaves the rest of the subject,
            // such as its row, as the model gave it.
            subject->process = process;
            return subject;
        }
    // Keys hold the start as well as the pid, so a new process under a reused pid doesn't pass for
    // the old one.
    return std::nullopt;
}

// Clearing subject_ turns the buttons' callbacks into no-ops, while lastShown_ stays for the
// closing sentence. cancel() also forgets the loading key, so the details are read anew if the
// process is shown again.
void ProcessPanel::showStopped()
{
    loader_->cancel();
    subject_.reset();
    ended_->setText(q(endedText()));
    // Without a last subject the sentence is empty, and hiding the label keeps it from taking up
    // room.
    ended_->setVisible(lastShown_.has_value());
    face_ = Face::stopped;
    faces_->setCurrentWidget(stopped_);
}

void ProcessPanel::refresh()
{
    picker_->setSelection(QVariant(static_cast<int>(model_.cardTab())));
    subject_ = heldSubject();
    if (!subject_) {
        showStopped();
        return;
    }
    // Stored at each refresh with a subject, so the stopped face can quote the last figures seen.
    lastShown_ = subject_;
    const std::optional<SelectedSubject>& subject = subject_;
    // Both faces need this read, the technical one for its details and the plain one for trust.
    // Calling it on every refresh is cheap, as the loader skips a key it has already started.
    loader_->load(subject->process);
    const Snapshot& snapshot = model_.snapshot();
    if (model_.cardTab() == CardTab::technical) {
        const ProcessKey key = subject->process.id();
        const std::string user = sources_.userName ? sources_.userName(subject->process.uid)
                                                   : std::to_string(subject->process.uid);
        // Made the first time the technical face is shown and shared by all later ones.
        static const TimeTexts times = TimeTexts::local();
        // detailsOf() gives null until the read is done; the card is made without details at first
        // and again when onChange fires.
        const TechnicalCardInput input{subject->process,
                                       subject->group,
                                       loader_->detailsOf(key),
                                       snapshot,
                                       model_.suspended().contains(key),
                                       user,
                                       sources_.now ? sources_.now() : 0,
                                       *model_.services().calendar,
                                       times};
        technical_->show(TechnicalCardPresenter::make(input));
        face_ = Face::technical;
        faces_->setCurrentWidget(technical_);
        return;
    }
    // The input refers to the process, row and snapshot instead of copying them, so it is used up
    // at once and must not be kept. Trust comes from the details once they are read, and before
    // that from what is remembered for the path.
    const PlainCardInput input{subject->process, subject->group, subject->isWholeGroup,
                               loader_->trust(subject->process, sources_.cachedTrust), snapshot, sources_.home};
    plain_->show(PlainCardPresenter::make(input));
    face_ = Face::plain;
    faces_->setCurrentWidget(plain_);
}

} // namespace quorvel
