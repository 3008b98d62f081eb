/*
 * Turns one shot request into an image file. The appearance is set first, then a fixture model is
 * built in a temporary folder, and the subject picks the widget, its size and any last step before
 * rendering. The widget is laid out without appearing on screen, given time to settle and painted
 * into an image. Widgets refer to the model and settings inside the fixture, so they have to be
 * destroyed before it, and the temporary folder goes last. The widget previews skip this path and
 * are drawn straight to an image.
 */
#include "ScreenShot.hpp"

#include "PanelShot.hpp"

#include "QuorvelApp/Alerts/NotchBannerView.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/MenuBar/AppIconArt.hpp"
#include "QuorvelApp/MenuBar/PopoverView.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Readers/HeatReader.hpp"
#include "QuorvelApp/Onboarding/HelperLinkState.hpp"
#include "QuorvelApp/Screens/InstallScreens.hpp"
#include "QuorvelApp/Screens/ProcessPanel/ProcessPanel.hpp"
#include "QuorvelApp/WidgetViews/WidgetPreview.hpp"
#include "QuorvelApp/Window/MainWindow.hpp"
#include "QuorvelApp/Window/ScreenFactory.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"
#include "QuorvelApp/Window/WindowPlacement.hpp"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace quorvel::gallery {

namespace {

QImage grab(QWidget* widget, QSize size, double scale, const std::function<void()>& beforeRender = {})
{
    // Lets the widget be shown and laid out as usual without a window appearing on the screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->resize(size);
    widget->show();
    QCoreApplication::processEvents();
    // Asks for the size again, since showing the widget and handling its first events can change
    // it.
    widget->resize(size);
    // Let fades and layout settle before the picture is taken.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Runs after the settling loop, with no event handling between it and the render, so an
    // animation put at a chosen moment is painted at that moment.
    if (beforeRender)
        beforeRender();
    // Uses the size the widget really has, which its minimum size can make larger than the one
    // requested. A 422 by 66 widget at scale 2 gives 844 by 132 pixels.
    QImage image((QSizeF(widget->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the widget paints in its own logical units and still fills all the
    // pixels.
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised memory, so areas the widget leaves unpainted need this fill
    // to come out transparent.
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

// Three and a half days of made-up machine use, for looking at the first-look page's chart.
FirstLook sampleFirstLook()
{
    FirstLook look;
    look.until = 1'800'000'000;
    look.from = look.until - 3.5 * 86400;
    // Half-hour steps over 302400 seconds make 168 intervals and, with both ends included, 169
    // points. The fixed indexes 60 and 121 below rely on that count.
    for (double date = look.from; date <= look.until; date += 1800) {
        const double hour = std::fmod((date + 3600) / 3600, 24);
        // Between hours 8 and 19 the load follows a sine wave within 4 to 14; outside them it is a
        // flat 2. At hour 9 the wave gives about 9.7. The next line adds a ripple of 0 to 2.4 that
        // repeats every seven points.
        const double day = hour > 8 && hour < 19 ? 9 + 5 * std::sin(hour / 3) : 2;
        look.points.push_back({date, day + std::fmod(date / 1800, 7) * 0.4});
    }
    // Both peaks stand above the 16.4 that the formula can reach at most. The markers take their
    // dates from these same points and repeat the values 31 and 24, so change them together.
    look.points[60].cpuPercent = 31;
    look.points[121].cpuPercent = 24;
    look.markers = {{1, look.points[60].date, 31, "Builds on Saturday afternoon"},
                    {2, look.points[121].date, 24, "Firefox on Sunday evening"}};
    look.findings = {
        {"heavy", "Builds were the heaviest work", "Three long builds, each under an hour.",
         FirstLook::Finding::Status::normal, std::nullopt, true},
        {"energy", "Firefox used the most energy", "Mostly in the evenings, with many tabs open.",
         FirstLook::Finding::Status::worthWatching, std::nullopt, false},
    };
    return look;
}

// A busy morning for the widget previews: a finding, four batteries (one low), every tile and half a day of
// hours.
WidgetSnapshot sampleWidgets()
{
    using Kind = WidgetSnapshot::Battery::Kind;
    WidgetSnapshot s;
    s.state = 1;
    s.word = "Needs a look";
    s.headline = "Firefox is using a lot of your computer and has for a while.";
    s.shortText = "Firefox is very busy";
    s.since = "Since 10:42";
    s.cpuPercent = 61.6;
    // The ull suffix makes the shift 64 bits wide; 11 << 30 would overflow a 32-bit int. The
    // result is 11 GiB.
    s.memoryUsed = 11ull << 30;
    s.memoryTotal = 24ull << 30;
    s.topApps = {{"Firefox ESR", 41.5, std::nullopt}, {"Terminal", 6.2, std::nullopt}, {"Files", 0.6, std::nullopt}};
    s.cpuCelsius = 71.5;
    s.gpuCelsius = 58.2;
    s.fanRPM = 1840;
    s.batteries = {{"This Mac", Kind::mac, 80}, {"MX Keys", Kind::keyboard, 18}, {"MX Master", Kind::mouse, 64},
                   {"Headphones", Kind::headphones, 100}};
    // Hours 0 to 6 climb from 3 to 9, and hours 7 to 11 scatter: hour 7 gives 9 + 91 % 40 = 20,
    // hour 9 gives 46. From hour 12 on the entries are empty, not zero, but still present, so the
    // list has 24.
    for (int hour = 0; hour < 24; ++hour)
        s.cpuByHour.push_back(hour < 12 ? std::optional<double>(hour < 7 ? 3 + hour : 9 + (hour * 13) % 40)
                                        : std::nullopt);
    return s;
}

// One heat reading as a fixture's "heat" object.
json::Value heatJson(const HeatSample& heat)
{
    json::Value value = json::Value::object();
    value["thermal"] = static_cast<int>(heat.thermal);
    // A reading the sensors didn't give is left out, so it can't be mistaken for a measured 0.
    if (heat.cpuCelsius)
        value["cpuCelsius"] = *heat.cpuCelsius;
    if (heat.systemWatts)
        value["systemWatts"] = *heat.systemWatts;
    value["sensorCount"] = heat.sensorCount;
    // Created before the loop, so a machine without fans gets an empty array and not a missing
    // key.
    value["fans"] = json::Value::array();
    for (const FanSample& fan : heat.fans) {
        json::Value item{{"rpm", fan.rpm}, {"minRPM", fan.minRPM}, {"maxRPM", fan.maxRPM}};
        if (fan.label)
            item["label"] = *fan.label;
        value["fans"].push_back(std::move(item));
    }
    value["parts"] = json::Value::array();
    for (const SensorPart& part : heat.parts)
        value["parts"].push_back(json::Value{{"name", part.name}, {"celsius", part.celsius}});
    return value;
}

// The fixture file with its heat read from the tree below `sysroot` by the sampler's own heat reader.
std::optional<json::Value> stateWithTreeHeat(const std::string& fixture, const std::string& sysroot,
                                             const std::filesystem::path& folder)
{
    // Starts as an empty object, so a tree can be read without any fixture file; the result then
    // holds nothing but the heat.
    std::optional<json::Value> state = json::Value::object();
    if (!fixture.empty()) {
        const std::optional<std::string> contents = AtomicFile::read(fixture);
        state = contents ? json::parse(*contents) : std::nullopt;
        // An unreadable file, broken JSON and a top level that isn't an object all end here, and
        // the caller reports them as one failure.
        if (!state || !state->is_object())
            return std::nullopt;
    }
    // The settings file is in the shot's own temporary folder, away from the user's settings.
    // Below, only the heat entry of the state is replaced.
    SettingsStore settings(folder / "flags.json");
    FeatureFlags flags(settings, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    (*state)["snapshot"]["system"]["heat"] = heatJson(HeatReader(flags, sysroot).read());
    return state;
}

std::optional<OnboardingPage> onboardingPage(const std::string& name)
{
    // The sample shares its page with "firstlook"; the caller tells them apart by the full subject
    // and loads the made-up data.
    if (name == "firstlook-sample")
        return OnboardingPage::firstLook;
    if (name == "welcome")
        return OnboardingPage::welcome;
    if (name == "firstlook")
        return OnboardingPage::firstLook;
    if (name == "helper")
        return OnboardingPage::helper;
    return std::nullopt;
}

} // namespace

int shoot(const ShotRequest& request)
{
    const std::optional<Appearance> appearance = fromRaw<Appearance>(request.appearance);
    if (!appearance) {
        std::fprintf(stderr, "quorvel-gallery: appearance is light or dark\n");
        return 1;
    }
    setApplicationAppearance(*appearance);
    installScreens();
    QApplication::setWindowIcon(AppIconArt::icon());
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a string literal pointer.
    char pattern[] = "/tmp/quorvel-shot-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        std::fprintf(stderr, "quorvel-gallery: couldn't make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder(made);
    std::optional<std::filesystem::path> history;
    if (!request.history.empty())
        history = request.history;
    std::unique_ptr<AppModelFixture> fixture;
    if (!request.sysroot.empty()) {
        std::shared_ptr<HistoryStore> store = history ? AppModelFixture::openHistory(*history) : nullptr;
        std::optional<json::Value> state = stateWithTreeHeat(request.fixture, request.sysroot, folder);
        // The fixture stays null if the state couldn't be read, or if a history was asked for and
        // didn't open. A shot without a history passes with a null store.
        if (state && (!history || store))
            fixture = std::make_unique<AppModelFixture>(*state, folder, nullptr, std::move(store));
    } else if (request.fixture.empty()) {
        std::shared_ptr<HistoryStore> store = history ? AppModelFixture::openHistory(*history) : nullptr;
        if (!history || store)
            fixture = std::make_unique<AppModelFixture>(json::Value::object(), folder, nullptr, std::move(store));
    } else {
        fixture = AppModelFixture::load(request.fixture, folder, history);
    }
    if (!fixture) {
        std::fprintf(stderr, "quorvel-gallery: couldn't read the fixture %s or the history %s\n",
                     request.fixture.c_str(), request.history.c_str());
        return 1;
    }
    AppModel& model = fixture->model();
    FixedHelperLinkStatus helper;

    // Declared after the fixture and the helper, so an early return destroys the widget before the
    // objects it refers to.
    std::unique_ptr<QWidget> widget;
    QSize size;
    std::function<void()> beforeRender;
    const std::string& subject = request.subject;
    if (subject == "widgets") {
        const QImage image = WidgetPreview::draw(sampleWidgets(), std::nullopt, *appearance, request.scale);
        const bool saved = image.save(QString::fromStdString(request.output));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::printf("%s\n", request.output.c_str());
        return saved ? 0 : 1;
    }
    // rfind with position 0 tests for the prefix alone. The prefix has 11 characters, so
    // "onboarding:helper" leaves "helper".
    if (subject.rfind("onboarding:", 0) == 0) {
        const std::optional<OnboardingPage> page = onboardingPage(subject.substr(11));
        if (!page) {
            std::fprintf(stderr, "quorvel-gallery: onboarding pages are welcome, firstlook and helper\n");
            return 1;
        }
        model.setOnboarding(page);
        if (subject == "onboarding:firstlook-sample")
            model.setFirstLook(FirstLookState::ready(sampleFirstLook()));
        auto window = std::make_unique<MainWindow>(model, helper, fixture->settings());
        // Read before the move on the next line, which leaves the local pointer null.
        size = window->size();
        widget = std::move(window);
    } else if (subject == "popover") {
        widget = std::make_unique<PopoverView>(model);
        widget->adjustSize();
        // expandedTo takes the larger value in each direction, so a hint 60 high becomes 100,
        // while a taller one is kept.
        size = widget->sizeHint().expandedTo(QSize(PopoverView::fixedWidth, 100));
    } else if (subject.rfind("panel:", 0) == 0) {
        std::string error;
        // Cuts the six characters of "panel:", so "panel:plain:Files" is passed on as
        // "plain:Files".
        widget = panelShot(*fixture, subject.substr(6), error);
        if (!widget) {
            std::fprintf(stderr, "quorvel-gallery: %s\n", error.c_str());
            return 1;
        }
        size = QSize(ProcessPanel::width, 760);
    } else if (subject == "banner") {
        AlertEvent event;
        // The fixture's first alert is shown if it has one; the text below stands in otherwise.
        if (!model.alerts().empty())
            event = model.alerts().front();
        else {
            event.title = "An app is using a lot of CPU";
            event.detail = "It has used most of your computer for 5 minutes.";
            event.actionTitle = "Quit";
        }
        widget = std::make_unique<NotchBannerView>(event, 0, false, NotchBannerView::Actions{});
        size = QSize(422, 66);
    } else if (subject == "toast" || subject == "toast:mid") {
        model.setOnboarding(std::nullopt);
        // The toast alone over the window, without the fixture's panels.
        model.setShowReport(false);
        model.setFix(std::nullopt);
        auto window = std::make_unique<MainWindow>(model, helper, fixture->settings());
        model.showToast("No app is busy enough to be worth quitting.");
        if (subject == "toast:mid") {
            Toast* toast = window->toast();
            // A sixth of the time in: with the ease-out curve about 40 % of the way up, clearly moving.
            beforeRender = [toast] { toast->transition().setCurrentTime(Toast::transitionMilliseconds / 6); };
        }
        // The move hands over ownership but leaves the window at the same address, so the toast
        // pointer captured above stays valid through the grab.
        widget = std::move(window);
        size = WindowPlacement::mainDefaultSize.toSize();
    } else {
        // Whatever is left is a main window shot. "window" keeps the screen the fixture's model is
        // on, "apps:all" also switches the list mode, and other names have to be screen
        // identifiers.
        model.setOnboarding(std::nullopt);
        if (subject == "apps:all") {
            model.setScreen(Screen::apps);
            model.setAppsMode(AppsMode::allProcesses);
        } else if (subject != "window") {
            const std::optional<Screen> screen = fromRaw<Screen>(subject);
            if (!screen) {
                std::fprintf(stderr, "quorvel-gallery: no screen named %s\n", subject.c_str());
                return 1;
            }
            model.setScreen(*screen);
        }
        widget = std::make_unique<MainWindow>(model, helper, fixture->settings());
        size = WindowPlacement::mainDefaultSize.toSize();
    }
    const QImage image = grab(widget.get(), size, request.scale, beforeRender);
    const QString output = QString::fromStdString(request.output);
    // QImage::save doesn't create folders, so for "shots/a.png" the folder "shots" is made first.
    QDir().mkpath(QFileInfo(output).absolutePath());
    const bool saved = image.save(output);
    // The order matters: the widget refers to the fixture's model, and the fixture was given the
    // folder that is removed next.
    widget.reset();
    fixture.reset();
    // The error_code overload keeps a failed cleanup from throwing, and its result doesn't affect
    // the exit status. A failed save is reported only after this, so the cleanup runs in both
    // cases.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!saved) {
        std::fprintf(stderr, "quorvel-gallery: couldn't write %s\n", request.output.c_str());
        return 1;
    }
    std::printf("%s\n", request.output.c_str());
    return 0;
}

} // namespace quorvel::gallery
