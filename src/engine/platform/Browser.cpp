/*
 * Vets a web address, then hands it to xdg-open as a child process or, when headless, only logs
 * it. The check comes first in both modes, so a headless run refuses the same addresses. Started
 * children are remembered in a static list and collected by later openUrl calls.
 */
#include "engine/platform/Browser.hpp"

#include "engine/core/Log.hpp"

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace engine {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool& headlessFlag() {
    static bool flag = false;
    return flag;
}

std::vector<pid_t>& openers() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapOpeners() {
    // The opener usually exits at once after handing the address to the browser; collect the ones we
    // started so no zombie is left behind (other children of the process are not touched).
    auto& pids = openers();
    // With WNOHANG, waitpid gives 0 while the child still runs, so only those stay listed; a
    // collected pid and an error both drop out.
    std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace

void Browser::setHeadless(bool headless) {
    headlessFlag() = headless;
}

bool Browser::headless() {
    return headlessFlag();
}

bool Browser::isOpenableUrl(std::string_view url) {
    std::string_view rest;
    if (startsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (startsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    // Unsigned, because UTF-8 bytes as negative chars would count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Browser::openUrl(std::string_view url, std::string* error) {
    if (!isOpenableUrl(url)) {
        if (error) *error = "refused to open \"" + std::string(url) + "\": not an http or https address";
        return false;
    }
    if (headlessFlag()) {
        debugLog("open URL " + std::string(url));
        return true;
    }
    reapOpeners();
    std::string program = "xdg-open";
    std::string address(url);
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        if (error) *error = "cannot start xdg-open: " + std::string(std::strerror(rc));
        return false;
    }
    openers().push_back(pid);
    return true;
}

} // namespace engine
