#pragma once
// One app's sound played at a level of its own. On Linux the tap is per-stream control on the sound server:
// the app's playback streams take the gain and mute while the tap runs, and get their own volume and mute
// back when it stops. A stopped tap is never restarted; its owner makes a new one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class AppVolumeTap {
public:
    // Why a tap could not be made, with the server's status where there is one.
    struct Failure {
        enum class Kind { tap, device, start, noProcesses };
        Kind kind = Kind::tap;
        int status = 0;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    virtual ~AppVolumeTap() = default;
    // The audio process objects tapped (the server's stream ids), in the order given.
    virtual const std::vector<std::uint32_t>& processes() const = 0;
    virtual const std::string& outputUID() const = 0;
    // Clamped into 0…1; applied from the next cycle on.
    virtual void setGain(float gain) = 0;
    // The tap has seen sound pass (on Linux: the server has applied its volume to the tapped streams).
    virtual bool hasHeardSound() const = 0;
    // Safe to call any number of times.
    virtual void stop() = 0;
};

// Makes taps; absent with `failure` set when none could be made.
class AppVolumeTapMaker {
public:
    virtual ~AppVolumeTapMaker() = default;
    virtual std::unique_ptr<AppVolumeTap> make(const std::vector<std::uint32_t>& processes,
                                               const std::string& outputUID, int skipInputStreams, float gain,
                                               AppVolumeTap::Failure& failure) = 0;
};

} // namespace quorvel
