/*
 * Runs a fixed sequence against the helper and logs each answer: wait for the helper, read the
 * status twice, hold three times, then either release or watch the lease run out. Each step is a
 * callback that starts the next, and finish ends every path. The callbacks capture the script
 * itself, so it must live until then.
 */
#include "QuorvelApp/Helper/FanTestScript.hpp"

#include "Platform/SysFiles/SysFile.hpp"

#include <array>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {
namespace {

// These two arrays supply the numbers in the log text and, by their length, the count of rounds.
// The waits are separate constants in holdAt and afterLease, so the two have to be changed
// together.
constexpr std::array<int, 3> holdSeconds = {0, 3, 6};
constexpr std::array<int, 4> leaseLabels = {4, 8, 12, 16};

std::string whole(double value)
{
    // Casting NaN, infinity or a value outside the range of long long is undefined; 9e18 lies just
    // below that range's end, about 9.22e18. Other values lose their fraction, so 2150.9 gives
    // "2150".
    if (!std::isfinite(value) || std::fabs(value) > 9e18)
        return "?";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

} // namespace

FanTestScript::FanTestScript(Environment environment, std::string path, bool stops)
    : env_(std::move(environment)), path_(std::move(path)), stops_(stops)
{
}

std::string FanTestScript::stateText(const HelperClient::State& state)
{
    using Kind = HelperClient::State::Kind;
    switch (state.kind) {
    case Kind::running:
        return "running(version: \"" + state.text + "\")";
    case Kind::broken:
        return "broken(\"" + state.text + "\")";
    case Kind::notInstalled:
        return "notInstalled";
    case Kind::needsApproval:
        return "needsApproval";
    case Kind::outdated:
        return "outdated";
    }
    // Reached only for a value outside the enumerators; with no default case, the compiler can
    // warn when a new kind is not handled.
    return "notInstalled";
}

std::string FanTestScript::describe(const std::optional<FanStatusWire>& status)
{
    if (!status)
        return "no answer from the helper";
    std::string text;
    for (const FanReading& fan : status->fans) {
        if (!text.empty())
            text += "; ";
        text += "#" + std::to_string(fan.index) + " " + whole(fan.rpm) + " rpm, mode " +
                (fan.mode ? std::to_string(*fan.mode) : "?") + ", target " + (fan.target ? whole(*fan.target) : "?") +
                ", range " + whole(fan.min) + "\u2013" + whole(fan.max);
    }
    text += "; unlock key ";
    text += status->hasUnlockKey
                ? "present (" + (status->unlockValue ? std::to_string(*status->unlockValue) : "?") + ")"
                : "absent";
    text += "; held ";
    text += status->leaseActive ? "true" : "false";
    text += "; " + status->problem.value_or("controllable");
    return text;
}

void FanTestScript::write(const std::string& text)
{
    lines_.push_back(env_.timeOfDay() + "  " + text);
    std::string all;
    for (const std::string& line : lines_) {
        if (!all.empty())
            all += '\n';
        all += line;
    }
    // The path comes from the command line only; a link planted there is never followed.
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    // If the file can't be opened the script carries on, and the line is still available through
    // lines().
    if (fd < 0)
        return;
    sysfile::writeAll(fd, all);
    close(fd);
}

void FanTestScript::start(std::function<void()> done)
{
    done_ = std::move(done);
    // Twenty checks half a second apart make 19 waits, about 9.5 seconds. After that the script
    // goes on in whatever state the helper is, and the log names it.
    waitForHelper(20);
}

void FanTestScript::waitForHelper(int checks)
{
    if (env_.helperState().kind != HelperClient::State::Kind::running && checks > 1) {
        env_.after(0.5, [this, checks] { waitForHelper(checks - 1); });
        return;
    }
    write("helper: " + stateText(env_.helperState()));
    env_.fans.status([this](std::optional<FanStatusWire> before) {
        write("before: " + describe(before));
        env_.fans.status([this](std::optional<FanStatusWire> status) {
            // This second reading decides whether to go on: with no answer or no control, the
            // script ends before its first hold.
            if (!status || !status->canControl()) {
                write("stopped: the fans can't be controlled here, so nothing was changed");
                finish();
                return;
            }
            holdAt(0, false);
        });
    });
}

void FanTestScript::holdAt(std::size_t step, bool heldBefore)
{
    // Steps 0, 1 and 2 each hold once; step 3 equals the array's size and begins the ending.
    if (step == holdSeconds.size()) {
        if (stops_) {
            write("stopped renewing; the helper should give the fans back by itself within 10 seconds");
            afterLease(0);
            return;
        }
        env_.fans.release([this](FanCalls::Message message) {
            write("release: " + message.value_or("ok"));
            // The closing status is read two seconds after the release is answered, not in the
            // same moment.
            env_.after(2, [this] {
                env_.fans.status([this](std::optional<FanStatusWire> status) {
                    write("after: " + describe(status));
                    write("done");
                    finish();
                });
            });
        });
        return;
    }
    // Each call renews the same half-speed hold for 10 seconds, and the next follows after about
    // 3, so the lease does not lapse between steps.
    env_.fans.hold(0.5, 10, [this, step, heldBefore](FanCalls::Message refusal) {
        if (refusal) {
            write("hold refused: " + *refusal);
            // An earlier hold of this script still stands: give the fans back rather than wait for the lease.
            if (heldBefore)
                env_.fans.release([](FanCalls::Message) {});
            finish();
            return;
        }
        env_.fans.status([this, step](std::optional<FanStatusWire> status) {
            write("held at half speed, second " + std::to_string(holdSeconds[step]) + ": " + describe(status));
            // From here on a hold has been granted, so the next step is told to release if it is
            // refused.
            env_.after(3, [this, step] { holdAt(step + 1, true); });
        });
    });
}

void FanTestScript::afterLease(std::size_t label)
{
    if (label == leaseLabels.size()) {
        write("done");
        finish();
        return;
    }
    // Only the status is asked for in these rounds; another hold would renew the lease whose end
    // is being watched.
    env_.after(4, [this, label] {
        env_.fans.status([this, label](std::optional<FanStatusWire> status) {
            write(std::to_string(leaseLabels[label]) + " s after the last renewal: " + describe(status));
            afterLease(label + 1);
        });
    });
}

void FanTestScript::finish()
{
    // The callback is optional: start's default argument leaves it empty, and calling an empty
    // std::function throws.
    if (done_)
        done_();
}

} // namespace quorvel
