// libFuzzer target: everything the root helper and the app decode from the helper socket. The bytes are
// fed to a frame reader with the helper's request limit in one piece and again in small pieces, and each
// frame is decoded as a request, a reply, a statistics batch and a fan status.

#include "QuorvelShared/FanRecords.hpp"
#include "QuorvelShared/HelperFrame.hpp"
#include "QuorvelShared/HelperProtocol.hpp"
#include "QuorvelShared/IdentityNote.hpp"
#include "QuorvelShared/ProcessStatsWire.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void decodeAll(const std::string& frame)
{
    if (auto request = quorvel::HelperRequest::decode(frame))
        (void)request->encode();
    if (auto reply = quorvel::HelperReply::decode(frame))
        (void)reply->text(0);
    (void)quorvel::ProcessStatsWire::decodeBatch(frame);
    if (auto status = quorvel::FanStatusWire::decode(frame))
        (void)status->canControl();
    (void)quorvel::IdentityNote::parse(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    quorvel::FrameReader whole(quorvel::helperRequestLimit);
    whole.append(bytes, size);
    while (auto frame = whole.next())
        decodeAll(*frame);

    quorvel::FrameReader pieces(64);
    for (std::size_t at = 0; at < size; at += 3) {
        pieces.append(bytes + at, std::min<std::size_t>(3, size - at));
        while (auto frame = pieces.next())
            decodeAll(*frame);
    }
    decodeAll(std::string(bytes, size));
    return 0;
}
