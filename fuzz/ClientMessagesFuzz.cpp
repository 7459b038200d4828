// What the game client does with a server's bytes: its strict frame decoder, then the message texts
// through the parsers of the payloads it keeps (the settings text, field lists). Nothing crashes.
#include "net/Framing.hpp"
#include "net/Grammar.hpp"
#include "net/Message.hpp"
#include "session/VkPlayerSettings.hpp"

#include <cstdint>
#include <string>

namespace {

void handle(const std::string& text) {
    // The client's dispatcher view: a known command travelling to the client, its fields by position.
    if (auto in = net::Incoming::parse(text, net::Side::ToClient)) {
        for (std::size_t i = 0; i <= in->fieldCount(); ++i) (void)in->at(i);
        (void)in->complete();
        (void)in->exact();
    }
    auto msg = net::parseMessage(text);
    if (!msg) return;
    auto fields = net::fields(msg->payload);
    if (msg->command == "PLAYER_SETTINGS_RES" && !fields.empty() && fields[0] == "OK")
        VkPlayerSettings::update(msg->payload);
    for (const std::string& f : fields) (void)net::split(f, "|");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        // Raw bytes from a socket.
        net::FrameDecoder d(net::MAX_PAYLOAD_BYTES, net::FrameDecoder::Types::Strict);
        d.feed(bytes);
        while (auto m = d.next()) handle(*m);
    } else {
        // Message texts, one per line (what the decoder hands on).
        while (!bytes.empty()) {
            std::size_t end = bytes.find('\n');
            handle(std::string(bytes.substr(0, end)));
            bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        }
    }
    return 0;
}
