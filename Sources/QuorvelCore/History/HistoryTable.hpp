#pragma once
// The history database's own tables. Statements that name a table take it from here, never from text.

#include <string_view>

namespace quorvel {

enum class HistoryTable {
    meta,
    app,
    sampleMinute,
    sampleHour,
    sampleDay,
    systemMinute,
    systemHour,
    fix,
    incident,
    alertLog,
};

constexpr std::string_view sqlName(HistoryTable table)
{
    switch (table) {
    case HistoryTable::meta:
        return "meta";
    case HistoryTable::app:
        return "app";
    case HistoryTable::sampleMinute:
        return "sample_minute";
    case HistoryTable::sampleHour:
        return "sample_hour";
    case HistoryTable::sampleDay:
        return "sample_day";
    case HistoryTable::systemMinute:
        return "system_minute";
    case HistoryTable::systemHour:
        return "system_hour";
    case HistoryTable::fix:
        return "fix";
    case HistoryTable::incident:
        return "incident";
    case HistoryTable::alertLog:
        return "alert_log";
    }
    return "meta";
}

} // namespace quorvel
