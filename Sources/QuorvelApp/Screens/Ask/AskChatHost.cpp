/*
 * Keeps one chat for each app model, found by object name among the model's direct children, and
 * hands it fresh inputs with each question. Both of and install return an existing host, so
 * whichever runs first decides the services. Launch questions wait in a queue: each look asks at
 * most one, and a single-shot timer repeats the looks until the queue is empty. The host is a
 * child of the model, which therefore outlives it.
 */
#include "QuorvelApp/Screens/Ask/AskChatHost.hpp"

#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelCore/Ask/OnDeviceRewriter.hpp"
#include "QuorvelCore/Format/Format.hpp"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace quorvel {

namespace {

constexpr const char* hostName = "quorvel.askChat";

// Rounds to the nearest millisecond, so 0.3 gives 300 even if the product falls slightly short.
int milliseconds(double seconds)
{
    return static_cast<int>(std::lround(seconds * 1000));
}

} // namespace

AskChatHost& AskChatHost::of(AppModel& model)
{
    if (auto* host = model.findChild<AskChatHost*>(hostName, Qt::FindDirectChildrenOnly))
        return *host;
    // The model is also the timer context, because the host does not exist yet when its services
    // are made.
    return *new AskChatHost(model, liveServices(model, &model));
}

// Must run before the first call of of to have effect; otherwise `services` is dropped and the
// existing host returned.
AskChatHost& AskChatHost::install(AppModel& model, AskChat::Services services)
{
    if (auto* host = model.findChild<AskChatHost*>(hostName, Qt::FindDirectChildrenOnly))
        return *host;
    return *new AskChatHost(model, std::move(services));
}

AskChatHost::AskChatHost(AppModel& model, AskChat::Services services)
    : QObject(&model), model_(model), chat_(std::make_unique<AskChat>(std::move(services)))
{
    setObjectName(hostName);
}

AskChat::Services AskChatHost::liveServices(AppModel& model, QObject* context)
{
    const AppServices& app = model.services();
    AskChat::Services services;
    services.main = app.main;
    // The engine is work a person waits for; without a worker (the screenshot tool) it runs in place.
    services.background = app.interactive  ? app.interactive
                          : app.background ? app.background
                                           : [](std::function<void()> work) { work(); };
    // Becomes null when the context is destroyed, so a late request starts no timer; work already
    // waiting is dropped by singleShot for the same reason.
    QPointer<QObject> guard(context);
    services.after = app.after ? app.after : [guard](double seconds, std::function<void()> work) {
        // Timers belong to the main thread; the conversation is asked for one from there.
        if (guard)
            QTimer::singleShot(milliseconds(seconds), guard.data(), std::move(work));
    };
    services.clock = app.clock;
    services.calendar = app.calendar;
    services.rewriter = std::make_shared<OnDeviceRewriter>();
    services.language = Format::locale().language;
    return services;
}

// Before the first sampling pass the snapshot and verdict stay null, while the guide and history
// are still filled in.
AskChat::Inputs AskChatHost::inputs() const
{
    AskChat::Inputs inputs;
    if (const std::shared_ptr<const Sampler::Update>& latest = model_.latestUpdate()) {
        // Views into the one update, which they keep alive; nothing is copied on the main thread.
        inputs.snapshot = std::shared_ptr<const Snapshot>(latest, &latest->snapshot);
        inputs.verdict = std::shared_ptr<const Verdict>(latest, &latest->verdict);
    }
    inputs.guide = model_.guide();
    inputs.history = model_.historyStore();
    return inputs;
}

void AskChatHost::ask(const std::string& text)
{
    chat_->ask(text, inputs());
}

void AskChatHost::askAtLaunch(std::vector<std::string> questions)
{
    if (questions.empty() || !chat_->messages().empty() || askingAtLaunch())
        return;
    launchQuestions_.assign(questions.begin(), questions.end());
    // If the first look asks something, it has already scheduled the next one when questions
    // remain.
    if (!askNextLaunchQuestion())
        scheduleLaunchCheck();
}

bool AskChatHost::askNextLaunchQuestion()
{
    // The queue is left untouched, so a later look tries the same question again.
    if (launchQuestions_.empty() || !model_.hasData() || chat_->isBusy())
        return false;
    std::string question = std::move(launchQuestions_.front());
    // Removed before ask runs, so anything ask reaches sees only the questions still to come.
    launchQuestions_.pop_front();
    ask(question);
    // With two questions, the first ask schedules a look for the second; after the second the
    // queue is empty and the looks stop.
    if (!launchQuestions_.empty())
        scheduleLaunchCheck();
    return true;
}

void AskChatHost::scheduleLaunchCheck()
{
    // Keeps at most one timer pending, however many callers ask for a look.
    if (launchCheckScheduled_)
        return;
    launchCheckScheduled_ = true;
    QTimer::singleShot(milliseconds(launchCheckEvery), this, [this] {
        // Cleared before the look, because askNextLaunchQuestion may schedule the next one; with
        // the flag still set that request would be ignored and the queue would stall.
        launchCheckScheduled_ = false;
        // Only a look that asked nothing needs a new timer here.
        if (!askNextLaunchQuestion() && askingAtLaunch())
            scheduleLaunchCheck();
    });
}

} // namespace quorvel
