#pragma once
// The real velkor-server executable as a child process, with the ports it prints on its first line.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

namespace servertest {

struct ServerPorts {
    std::uint16_t account = 0, web = 0, furball = 0, teamFurball = 0, friendly = 0, advanced = 0;
};

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Starts bin/velkor-server with `args`; true once it printed its listening line.
    bool start(const std::vector<std::string>& args);
    /// Sends the signal and returns the exit status (-1 when it did not exit normally).
    int stop(int sig);
    bool running() const { return pid_ > 0; }

    ServerPorts ports;
    /// The first line when it was not the listening line (an error exit prints nothing there).
    std::string firstLine;

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

/// Runs bin/velkor-server with `args` to its end; its exit status, with standard error in `err`.
int runServerToExit(const std::vector<std::string>& args, std::string& err);

} // namespace servertest
