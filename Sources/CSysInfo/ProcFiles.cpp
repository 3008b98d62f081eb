/*
 * Turns the text of per-process /proc files, already read into memory, into plain records. Each
 * parser takes a pointer and a length and keeps its scan inside them, using the same few helpers
 * that move a cursor over blanks, fields and digits. Results are built in locals and copied out at
 * the end, so a parser that returns false leaves the caller's record as it was. No state is kept
 * between calls, so the parsers can run in any order.
 */
#include "CSysInfo/ProcFiles.hpp"

#include <cstring>

namespace quorvel::csysinfo {
namespace {

// Reads an unsigned decimal at *cursor (after optional blanks); false when there is none.
bool takeNumber(const char** cursor, const char* end, uint64_t* value)
{
    // Works on a copy, so a failed read leaves both the cursor and the value untouched.
    const char* p = *cursor;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    // A negative number is accepted and its digits are passed over, but it is stored as 0: "-5"
    // gives 0 with the cursor after the 5. This keeps the fields after it in step.
    bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // A newline is not among the blanks skipped above, so an empty value fails here instead of
    // taking a number from the next line.
    if (p >= end || *p < '0' || *p > '9')
        return false;
    uint64_t number = 0;
    while (p < end && *p >= '0' && *p <= '9')
        number = number * 10 + static_cast<uint64_t>(*p++ - '0');
    *value = negative ? 0 : number;
    *cursor = p;
    return true;
}

// Leaves the cursor on the separator after the field, which the next skipField or takeNumber skips
// first. A newline ends the record, so running out of fields returns false.
bool skipField(const char** cursor, const char* end)
{
    const char* p = *cursor;
    while (p < end && *p == ' ')
        ++p;
    if (p >= end || *p == '\n')
        return false;
    while (p < end && *p != ' ' && *p != '\n')
        ++p;
    *cursor = p;
    return true;
}

// The value of a "Key:\t value" line that starts at line; key includes the colon.
bool lineValue(const char* line, const char* end, const char* key, size_t keyLength, uint64_t* value)
{
    // The length is tested first so that memcmp cannot read past the end of a short last line.
    if (static_cast<size_t>(end - line) < keyLength || memcmp(line, key, keyLength) != 0)
        return false;
    const char* cursor = line + keyLength;
    return takeNumber(&cursor, end, value);
}

} // namespace

bool parseStat(const char* text, size_t length, StatFields* out)
{
    const char* end = text + length;
    // The name in parentheses may itself hold spaces and parentheses, so it runs from the first
    // "(" to the last ")". In "7 (a) b) S 1" the name is "a) b" and the fields go on at " S 1".
    const char* open = static_cast<const char*>(memchr(text, '(', length));
    const char* close = static_cast<const char*>(memrchr(text, ')', length));
    if (open == nullptr || close == nullptr || close < open)
        return false;
    StatFields fields;
    size_t nameLength = static_cast<size_t>(close - open - 1);
    // A longer name is cut to leave the last byte free. memcpy adds no terminator, so what follows
    // the name is whatever StatFields starts with.
    if (nameLength > sizeof fields.name - 1)
        nameLength = sizeof fields.name - 1;
    memcpy(fields.name, open + 1, nameLength);

    // Field 3 (state) follows the ")". Walk fields 3..22, keeping the ones the record needs.
    const char* cursor = close + 1;
    // Peeks at the state letter without moving the cursor; the loop below then skips it as field
    // 3.
    if (cursor + 1 < end && *cursor == ' ')
        fields.state = cursor[1];
    uint64_t number = 0;
    uint64_t userTicks = 0;
    for (int field = 3; field <= 22; ++field) {
        // Fields are counted from 1, as in the kernel's numbering. Keeping another one needs both
        // a test here and a case in the switch.
        bool wanted = field == 4 || field == 14 || field == 15 || field == 20 || field == 22;
        if (!wanted) {
            if (!skipField(&cursor, end))
                return false;
            continue;
        }
        if (!takeNumber(&cursor, end, &number))
            return false;
        switch (field) {
        case 4:
            fields.ppid = static_cast<int32_t>(number);
            break;
        case 14:
            userTicks = number;
            break;
        case 15:
            // User plus system time: 120 and 30 ticks give 150. It relies on field 14 having been
            // read on an earlier turn.
            fields.cpuTicks = userTicks + number;
            break;
        case 20:
            fields.threads = static_cast<int32_t>(number);
            break;
        case 22:
            fields.startTicks = number;
            break;
        }
    }
    *out = fields;
    return true;
}

// Walks the text line by line, in whatever order the lines come, and switches on the first letter
// so that most lines cost no key comparison. Keys that are absent count as 0 in the sums below.
bool parseStatus(const char* text, size_t length, StatusFields* out)
{
    StatusFields fields;
    const char* end = text + length;
    uint64_t rssAnon = 0, rssShmem = 0, swap = 0, voluntary = 0, involuntary = 0, value = 0;
    for (const char* line = text; line < end;) {
        const char* next = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* lineEnd = next != nullptr ? next : end;
        switch (*line) {
        case 'U':
            if (static_cast<size_t>(lineEnd - line) > 4 && memcmp(line, "Uid:", 4) == 0) {
                // The real uid comes first and is read just to get past it; the second number is
                // the effective one. "Uid: 1000 0 0 0" gives 0.
                const char* cursor = line + 4;
                uint64_t real = 0;
                if (takeNumber(&cursor, lineEnd, &real) && takeNumber(&cursor, lineEnd, &value)) {
                    fields.hasUid = true;
                    fields.effectiveUid = static_cast<uint32_t>(value);
                }
            }
            break;
        case 'R':
            if (lineValue(line, lineEnd, "RssAnon:", 8, &value))
                rssAnon = value;
            else if (lineValue(line, lineEnd, "RssShmem:", 9, &value))
                rssShmem = value;
            break;
        case 'V':
            if (lineValue(line, lineEnd, "VmSwap:", 7, &value))
                swap = value;
            else if (lineValue(line, lineEnd, "VmHWM:", 6, &value))
                fields.peakFootprint = value * 1024;
            break;
        case 'v':
            if (lineValue(line, lineEnd, "voluntary_ctxt_switches:", 24, &value))
                voluntary = value;
            break;
        case 'n':
            if (lineValue(line, lineEnd, "nonvoluntary_ctxt_switches:", 27, &value))
                involuntary = value;
            break;
        default:
            break;
        }
        line = next != nullptr ? next + 1 : end;
    }
    // The Uid line is the one line required; without it the text is refused, whatever else was
    // found.
    if (!fields.hasUid)
        return false;
    // The file gives kB, the record holds bytes: 100 anonymous, 20 shared and 8 swapped make 128 *
    // 1024 = 131072. Resident file pages are left out.
    fields.footprint = (rssAnon + rssShmem + swap) * 1024;
    fields.contextSwitches = voluntary + involuntary;
    *out = fields;
    return true;
}

bool parseIo(const char* text, size_t length, IoFields* out)
{
    IoFields fields;
    bool found = false;
    const char* end = text + length;
    uint64_t value = 0;
    for (const char* line = text; line < end;) {
        const char* next = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* lineEnd = next != nullptr ? next : end;
        // Keys are compared at the start of the line, so "cancelled_write_bytes:" is not taken for
        // "write_bytes:". One of the two keys is enough for success.
        if (lineValue(line, lineEnd, "read_bytes:", 11, &value)) {
            fields.readBytes = value;
            found = true;
        } else if (lineValue(line, lineEnd, "write_bytes:", 12, &value)) {
            fields.writeBytes = value;
            found = true;
        }
        line = next != nullptr ? next + 1 : end;
    }
    if (found)
        *out = fields;
    return found;
}

// Takes the first number of the text and ignores the rest: "5000 70 3" gives 5000.
bool parseRunTime(const char* text, size_t length, uint64_t* out)
{
    const char* cursor = text;
    return takeNumber(&cursor, text + length, out);
}

} // namespace quorvel::csysinfo
