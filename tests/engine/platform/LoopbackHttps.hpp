#pragma once
// A loopback HTTPS file server for download tests: `openssl s_server -WWW` serving a folder with a
// self-signed certificate for 127.0.0.1 made for the test (its PEM is the CA file to trust).

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testsupport {

class LoopbackHttps {
public:
    /// Serves `root` (relative paths below it) on a free loopback port; `ok()` tells whether it runs.
    explicit LoopbackHttps(std::filesystem::path root);
    ~LoopbackHttps();
    LoopbackHttps(const LoopbackHttps&) = delete;
    LoopbackHttps& operator=(const LoopbackHttps&) = delete;

    bool ok() const { return pid_ > 0 && port_ > 0; }
    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path) const;
    /// The certificate to pass as the CA file.
    const std::filesystem::path& certificate() const { return cert_; }

private:
    std::filesystem::path root_;
    std::filesystem::path cert_;
    std::filesystem::path key_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

/// A loopback port nobody listens on right now.
std::uint16_t freeLoopbackPort();

} // namespace testsupport
