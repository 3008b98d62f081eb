#pragma once
// An SMC made of the kernel's hwmon and power-supply files, so the code that speaks SMC keys runs unchanged
// on Linux. Keys answered (values as "flt " unless noted):
//   FNum (ui8)           number of fans (fanN_input files of every hwmon chip, chips and fans in order)
//   F<i>Ac, F<i>Mn, F<i>Mx  current, lowest and highest speed (fanN_input/_min/_max), rpm
//   F<i>Tg               target speed: fanN_target, else estimated from pwmN in the min…max range; writable
//   F<i>Md (ui8)         1 while the fan is under manual control (pwmN_enable 1); writable. Offered only
//                        for a controllable fan: its speed (fanN_target, else pwmN) and pwmN_enable are
//                        writable and pwmN_enable reads back, so manual control can always be undone. A fan
//                        that is not has no mode key, and writes to its target are refused untouched.
//   PSTR                 whole-system power in watts: batteries' draw while discharging, else an ACPI power
//   meter
// Manual control saves the fan's original pwmN_enable and gives it back when mode 0 is written. It never
// writes pwmN_enable 0 (full speed on many drivers): an original 0 comes back as 2 (automatic). The state
// file is never followed through a link, and its restore writes only pwmN_enable files under sys/class/hwmon.

#include "Platform/SMC/SMCTransport.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class HwmonSMCTransport final : public SMCTransport {
public:
    // `stateFile`, when given, keeps the saved original modes across a crash (see restoreSavedModes).
    explicit HwmonSMCTransport(std::string root = "/", std::string stateFile = {});

    bool call(const SMCBlock& input, SMCBlock& output) override;

    // Gives every fan taken under manual control back its original mode, including fans recorded in the
    // state file by an earlier run that ended without doing so. True when every restore succeeded.
    bool restoreSavedModes();
    int fanCount() const { return static_cast<int>(fans_.size()); }
    // The driver's name for fan `fan` (fanN_label), as plain printable text of at most 40 bytes; absent
    // when the driver gives none.
    std::optional<std::string> fanLabel(int fan) const;

private:
    struct Fan {
        std::string chip; // the hwmon folder
        int number = 0;   // N of fanN_*
        std::string file(const std::string& suffix) const;
        std::string pwm(const std::string& suffix = "") const;
    };
    enum class Kind { fanCount, actual, minimum, maximum, target, mode, systemPower };
    struct Resolved {
        Kind kind;
        int fan = -1;
    };

    std::optional<Resolved> resolve(std::uint32_t code) const;
    std::optional<double> value(const Resolved& key) const;
    std::uint8_t write(const Resolved& key, double value);
    std::optional<double> systemWatts() const;
    static std::string speedFile(const Fan& fan);
    static bool controllable(const Fan& fan);
    bool isModeFile(const std::string& path) const;
    void saveState() const;

    std::string root_;
    std::string stateFile_;
    std::vector<Fan> fans_;
    // pwmN_enable path → its value before we took control.
    std::map<std::string, std::string> savedModes_;
};

} // namespace quorvel
