#pragma once
// One encoded frame, shared by every connection it is queued on: a broadcast to 255 players encodes
// its message once, and each connection's queue holds a reference instead of a copy. Immutable, so
// the socket threads that write it need no lock.

#include "net/Framing.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace server {

class SharedFrame {
public:
    /// The frame carrying `text`.
    static SharedFrame of(std::string_view text) {
        return SharedFrame(std::make_shared<const std::string>(net::encodeFrame(text)));
    }

    /// Header and payload, as they go on the wire.
    std::string_view bytes() const { return *frame_; }
    /// The message inside the frame.
    std::string_view text() const { return bytes().substr(net::FRAME_HEADER_BYTES); }
    std::size_t size() const { return frame_->size(); }

private:
    explicit SharedFrame(std::shared_ptr<const std::string> frame) : frame_(std::move(frame)) {}
    std::shared_ptr<const std::string> frame_;
};

} // namespace server
