#pragma once
// A relay for the online flight's end-to-end tests that delays both ways, between the game clients
// and the real velkor-server (the server and clients themselves: scenes/support/GameProcesses.hpp).

#include <memory>

namespace onlinetest {

/// A TCP relay on a free port block that forwards the account and furball ports to the server's
/// after a delay of `delayMs` ± `jitterMs` each way (bytes keep their order).
class LatencyRelay {
public:
    LatencyRelay(int serverBase, int delayMs, int jitterMs);
    ~LatencyRelay();
    int basePort() const { return base_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int base_ = 0;
};

} // namespace onlinetest
