#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"

namespace enginetest {

/// The calls the engine makes, in order, as "id.hook" texts.
using CallLog = std::vector<std::string>;

/// A component that writes every engine call into a CallLog; optional actions run inside hooks.
struct Recorder : engine::Component {
    CallLog* log;
    std::string id;
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onFixed;

    Recorder(CallLog& l, std::string i) : log(&l), id(std::move(i)) {}
    void note(const char* what) { log->push_back(id + "." + what); }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void start() override {
        note("start");
        if (onStart) onStart(*this);
    }
    void fixedUpdate() override {
        note("fixed");
        if (onFixed) onFixed(*this);
    }
    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
};

/// Keeps only the entries that do not contain `drop` (to make expected sequences shorter).
inline CallLog without(const CallLog& log, const std::string& drop) {
    CallLog out;
    for (auto& s : log)
        if (s.find(drop) == std::string::npos) out.push_back(s);
    return out;
}

} // namespace enginetest
