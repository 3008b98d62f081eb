/*
 * Converts by matching the type code, trailing space included. Integers are assembled and split by
 * shifts, so host order doesn't matter to them, while "flt " bytes are copied as they stand.
 * encode covers fewer types than decode, so a key that can be read may have no encoding.
 */
#include "Platform/SMC/SMCValue.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvel::smc_value {

std::optional<double> decode(std::string_view type, const std::uint8_t* bytes, std::uint32_t size)
{
    auto need = [&](std::uint32_t count) { return bytes != nullptr && size >= count; };
    if (type == "flt ") {
        if (bytes == nullptr || size != 4)
            return std::nullopt;
        float value;
        std::memcpy(&value, bytes, sizeof value);
        return static_cast<double>(value);
    }
    // 5D C0 is 24000, which gives 6000.
    if (type == "fpe2" && need(2))
        return static_cast<double>((bytes[0] << 8) | bytes[1]) / 4.0;
    // The cast restores the sign: FF 80 is 65408, becomes -128 and gives -0.5.
    if (type == "sp78" && need(2))
        return static_cast<double>(static_cast<std::int16_t>((bytes[0] << 8) | bytes[1])) / 256.0;
    if (type == "ui16" && need(2))
        return static_cast<double>((bytes[0] << 8) | bytes[1]);
    // Widened before shifting, since 0x80 or more shifted by 24 doesn't fit a signed int.
    if (type == "ui32" && need(4))
        return static_cast<double>((std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                   (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]});
    if (type == "ui8 " && need(1))
        return static_cast<double>(bytes[0]);
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> encode(std::string_view type, double value)
{
    if (type == "ui8 ") {
        // NaN is replaced first because clamp would pass it through to the integer cast.
        double clamped = std::isnan(value) ? 0 : std::clamp(value, 0.0, 255.0);
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(clamped)};
    }
    if (type == "fpe2") {
        std::uint16_t raw = 65532;
        // The negated test sends NaN this way too, where it becomes 0; 1500.5 gives 6002, sent as
        // 17 72.
        if (!(value >= 16383))
            raw = static_cast<std::uint16_t>(std::max(std::isnan(value) ? 0 : value, 0.0) * 4.0);
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw)};
    }
    if (type == "flt ") {
        float single = static_cast<float>(value);
        std::vector<std::uint8_t> bytes(4);
        std::memcpy(bytes.data(), &single, 4);
        return bytes;
    }
    return std::nullopt;
}

} // namespace quorvel::smc_value
