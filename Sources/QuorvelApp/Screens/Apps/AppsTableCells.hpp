#pragma once
// What each cell of the apps table says: the texts of group, process and rest rows, a process's activity word
// and its safe-to-quit word, and the tone of a safe word.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"
#include "QuorvelCore/Guide/GuideEntry.hpp"
#include "QuorvelCore/Model/SafeToQuit.hpp"

#include <optional>
#include <string>

namespace quorvel::AppsTable {

// A safe-to-quit answer: with a kind it is drawn as a status word in the kind's tone, else as grey text.
struct SafeWord {
    std::optional<SafeToQuit> kind;
    std::string word;
    friend bool operator==(const SafeWord&, const SafeWord&) = default;
};

struct Cells {
    std::string name;
    // A group row's caption, or its process count from two processes on, after what tells the row apart
    // from others of its name; a process row's distinction.
    std::string secondary;
    std::string doing;
    std::string cpu;
    std::string memory;
    std::string energy;
    // Absent on a rest row, which leaves the safe column empty.
    std::optional<SafeWord> safe;
    // A group row whose doing phrase is grey.
    bool idle = false;
    // A process row that the verdict blames: its CPU stands out.
    bool culprit = false;
};

// The activity word of a process, by its CPU of one core.
std::string doing(const ProcessSample& process, const GuideEntry* entry, const AppGroup& group);
SafeWord childSafe(const GuideEntry* entry, const ProcessSample& process, const AppGroup& group);
Tone tone(SafeToQuit kind);
// `entry` and `culprit` matter for process rows only; `distinction` is what tells the row apart from others
// of its name (RowDistinctions), empty when its name is unique.
Cells cells(const Row& row, const GuideEntry* entry, bool culprit, const std::string& distinction = {});

// The row's cells as one sentence for assistive technologies: the texts in column order, the empty ones left
// out, joined by ", ".
std::string spokenLabel(const Cells& cells);

// Memory as the tables show it: footprint, else "≈" and the resident size, else "–".
std::string memoryText(const ProcessSample& process);
inline constexpr const char* enDash = "\u2013";

} // namespace quorvel::AppsTable
