/*
 * Looks up translated texts in one table shared by the whole process, and fills printf-style
 * placeholders from typed arguments. A text without an entry comes back as it was passed in, so an
 * empty table leaves the program in English. The table has no lock: install it before other
 * threads look anything up. Formatting never touches the table, so callers translate the format
 * first.
 */
#include "QuorvelCore/Localization/Strings.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

namespace quorvel {

namespace {

std::map<std::string, std::string, std::less<>>& translations()
{
    static std::map<std::string, std::string, std::less<>> table;
    return table;
}

std::string render(const FormatArgument& argument, char conversion, int precision)
{
    const auto& value = argument.value();
    // Text goes in whole whatever the conversion letter, even for %d.
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    char buffer[512]; // wide enough for any double written with %.0f
    if (const auto* integer = std::get_if<long long>(&value)) {
        if (conversion == 'f') {
            std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 6 : precision, double(*integer));
        } else {
            // Signed even for %u, so -1 prints as "-1".
            std::snprintf(buffer, sizeof buffer, "%lld", *integer);
        }
        return buffer;
    }
    double number = std::get<double>(value);
    if (!std::isfinite(number))
        return "—";
    if (conversion == 'f') {
        std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 6 : precision, number);
    } else if (conversion == '@') {
        std::snprintf(buffer, sizeof buffer, "%g", number);
    } else {
        // An integer placeholder given a number: round, and keep huge values out of an integer conversion.
        double rounded = std::round(number);
        if (std::fabs(rounded) < 9.0e18)
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(rounded));
        else
            std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    }
    return buffer;
}

} // namespace

void StringCatalogue::setTranslations(std::map<std::string, std::string, std::less<>> table)
{
    translations() = std::move(table);
}

std::string_view StringCatalogue::lookUp(std::string_view english)
{
    const auto& table = translations();
    if (table.empty())
        return english;
    auto found = table.find(english);
    // The view points into the table or at the caller's own characters; replacing the table
    // invalidates the former.
    return found == table.end() ? english : std::string_view(found->second);
}

std::string formatText(std::string_view format, std::initializer_list<FormatArgument> arguments)
{
    std::vector<const FormatArgument*> list;
    for (const auto& argument : arguments)
        list.push_back(&argument);

    std::string out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // Optional position "N$".
        size_t position = 0;
        // k scans ahead so that digits without a "$" consume nothing. "%2$@" gives position 2 and
        // moves j to "@"; "%5d" leaves j on "5", which is no known conversion, so it is copied out
        // unchanged.
        size_t k = j;
        while (k < format.size() && format[k] >= '0' && format[k] <= '9')
            position = position * 10 + size_t(format[k++] - '0');
        if (k < format.size() && format[k] == '$' && k > j) {
            j = k + 1;
        } else {
            position = 0;
        }
        // Optional precision ".N".
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            // A bare "." means zero decimals, while -1 means none given and becomes six for %f.
            precision = 0;
            ++j;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                precision = precision * 10 + (format[j++] - '0');
        }
        // Length modifiers.
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h' || format[j] == 'z'))
            ++j;
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        char conversion = format[j];
        if (conversion != '@' && conversion != 'd' && conversion != 'i' && conversion != 'u' &&
            conversion != 'f') {
            out.append(format.substr(i, j - i + 1));
            i = j;
            continue;
        }
        // Explicit positions count from 1 and don't advance next: in "%2$@ %@" the second
        // placeholder takes the first argument. A placeholder with no matching argument produces
        // nothing.
        size_t index = position > 0 ? position - 1 : next++;
        if (index < list.size())
            out += render(*list[index], conversion, precision);
        i = j;
    }
    return out;
}

} // namespace quorvel
