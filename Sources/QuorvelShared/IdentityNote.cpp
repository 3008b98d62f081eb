/*
 * Finds the note stamped into an ELF program and turns it into a team and an identifier. The path
 * runs from own through readFile to read, which uses the section headers to find the note, then to
 * fromNotes, which walks its entries, and to parse, which checks the text. Each stage gives an
 * absent value when something doesn't fit.
 */
#include "QuorvelShared/IdentityNote.hpp"

#include "QuorvelShared/TextParsing.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr std::string_view sectionName = ".note.quorvel";
constexpr std::string_view noteName = "Quorvel";
// These limits bound what is allocated from sizes the file itself states; 4,096 section headers of
// 64 bytes make 256 KiB.
constexpr std::uint16_t maxSections = 4096;
constexpr std::uint64_t maxNoteSection = 4096;
constexpr std::uint64_t maxNameTable = 1u << 20;

// pread may return less than asked, so it is repeated until the buffer is full. The end of the
// file before that is a failure, and the descriptor's own position doesn't move.
bool readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::optional<std::string> field(std::string_view line, std::string_view key)
{
    // The size test refuses an empty value: "team=" has 5 characters and needs at least 6.
    // "team=A1" gives "A1".
    if (!line.starts_with(key) || line.size() <= key.size() + 1 || line[key.size()] != '=')
        return std::nullopt;
    std::string_view value = line.substr(key.size() + 1);
    for (char c : value)
        if (!isNameCharacter(c))
            return std::nullopt;
    return std::string(value);
}

// Byte order of the file: the header says which; swap when it differs from ours.
struct Reader {
    // Swapping applies to values taken from the file; single bytes need none.
    bool swap = false;
    std::uint16_t u16(std::uint16_t v) const { return swap ? __builtin_bswap16(v) : v; }
    std::uint32_t u32(std::uint32_t v) const { return swap ? __builtin_bswap32(v) : v; }
    std::uint64_t u64(std::uint64_t v) const { return swap ? __builtin_bswap64(v) : v; }
};

// An entry is three 32-bit words (name size, description size, type), then the name and the
// description, each padded to 4 bytes. The type is not looked at.
std::optional<IdentityNote> fromNotes(const std::vector<char>& bytes, const Reader& order)
{
    std::size_t at = 0;
    while (at + 12 <= bytes.size()) {
        std::uint32_t header[3];
        std::memcpy(header, bytes.data() + at, sizeof header);
        std::uint64_t nameSize = order.u32(header[0]);
        std::uint64_t descSize = order.u32(header[1]);
        at += 12;
        // Rounds up to a multiple of 4: 8 stays 8 and 9 becomes 12. In 64 bits a size near the
        // 32-bit maximum can't wrap to a small one.
        std::uint64_t namePadded = (nameSize + 3) & ~std::uint64_t{3};
        std::uint64_t descPadded = (descSize + 3) & ~std::uint64_t{3};
        // Comparing with what is left avoids a sum that could overflow; the second subtraction
        // runs only once the name is known to fit.
        if (namePadded > bytes.size() - at || descPadded > bytes.size() - at - namePadded)
            return std::nullopt;
        std::string_view name(bytes.data() + at, nameSize);
        std::string_view desc(bytes.data() + at + namePadded, descSize);
        at += namePadded + descPadded;
        // The stored name size may count a closing zero, so 8 bytes become the 7 of noteName.
        if (!name.empty() && name.back() == '\0')
            name.remove_suffix(1);
        // The position is already past this entry, so the loop goes on with the next one.
        if (name != noteName)
            continue;
        if (!desc.empty() && desc.back() == '\0')
            desc.remove_suffix(1);
        return IdentityNote::parse(desc);
    }
    return std::nullopt;
}

} // namespace

std::optional<IdentityNote> IdentityNote::parse(std::string_view text)
{
    std::string_view rest = text;
    std::string_view first = TextParsing::takeLine(rest);
    std::string_view second = TextParsing::takeLine(rest);
    // Anything after the second line makes the note invalid, and the team line must come first.
    if (!rest.empty())
        return std::nullopt;
    auto team = field(first, "team");
    auto identifier = field(second, "identifier");
    if (!team || !identifier)
        return std::nullopt;
    return IdentityNote{*team, *identifier};
}

std::optional<IdentityNote> IdentityNote::read(int fd)
{
    Elf64_Ehdr header;
    if (fd < 0 || !readAt(fd, &header, sizeof header, 0))
        return std::nullopt;
    // The fields below are laid out for 64-bit files, so the class is settled before they are
    // used.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return std::nullopt;
    Reader order;
    const bool little = header.e_ident[EI_DATA] == ELFDATA2LSB;
    order.swap = little != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    const std::uint64_t sectionTable = order.u64(header.e_shoff);
    const std::uint16_t count = order.u16(header.e_shnum);
    const std::uint16_t names = order.u16(header.e_shstrndx);
    // The table is read straight into an array of Elf64_Shdr, so its entry size must be the same;
    // names below count keeps sections[names] in range.
    if (order.u16(header.e_shentsize) != sizeof(Elf64_Shdr) || count == 0 || count > maxSections ||
        names >= count)
        return std::nullopt;
    std::vector<Elf64_Shdr> sections(count);
    if (!readAt(fd, sections.data(), count * sizeof(Elf64_Shdr), sectionTable))
        return std::nullopt;
    const Elf64_Shdr& nameSection = sections[names];
    std::uint64_t nameTableSize = order.u64(nameSection.sh_size);
    if (nameTableSize == 0 || nameTableSize > maxNameTable)
        return std::nullopt;
    std::vector<char> nameTable(nameTableSize);
    if (!readAt(fd, nameTable.data(), nameTable.size(), order.u64(nameSection.sh_offset)))
        return std::nullopt;
    for (const Elf64_Shdr& section : sections) {
        std::uint32_t nameOffset = order.u32(section.sh_name);
        if (nameOffset >= nameTable.size())
            continue;
        // The length is bounded by the table's end, in case the last name has no closing zero.
        std::string_view name(nameTable.data() + nameOffset, strnlen(nameTable.data() + nameOffset,
                                                                    nameTable.size() - nameOffset));
        if (name != sectionName || order.u32(section.sh_type) != SHT_NOTE)
            continue;
        std::uint64_t size = order.u64(section.sh_size);
        // The first section with this name and type decides; later ones are not tried.
        if (size == 0 || size > maxNoteSection)
            return std::nullopt;
        std::vector<char> bytes(size);
        if (!readAt(fd, bytes.data(), bytes.size(), order.u64(section.sh_offset)))
            return std::nullopt;
        return fromNotes(bytes, order);
    }
    return std::nullopt;
}

std::optional<IdentityNote> IdentityNote::readFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // read leaves the descriptor open, so it is closed here whether or not a note was found.
    std::optional<IdentityNote> note = read(fd);
    close(fd);
    return note;
}

std::optional<IdentityNote> IdentityNote::own()
{
    return readFile("/proc/self/exe");
}

} // namespace quorvel
