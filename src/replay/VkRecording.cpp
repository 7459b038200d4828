/*
 * Turns a recorded flight into lines of text and back. headerText, frameLine, controlsLine and
 * endLine return finished lines for a writer to append in that order; parse walks the text once
 * and uses the first word of each line to decide which field it fills. Checks that need the whole
 * text, such as missing header items, the end line's counts and the build, run after the loop. A
 * false result may leave `out` partly filled, so use it only after true.
 */
#include "replay/VkRecording.hpp"

#include "replay/VkBuildId.hpp"

#include <bit>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Eight hex digits and the closing zero fill the buffer; 1.0f becomes 3f800000. Decimal text could
// round the value and let a replay drift from its recording.
std::string bitsText(float v) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(v));
    return text;
}

// The whole text must be the number: for "12x" from_chars stops at the x, short of the end, and
// the result is false. A value too large for T fails through ec.
template <class T> bool number(std::string_view text, T& out, int base = 10) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && p == text.data() + text.size();
}

bool bits(std::string_view text, float& out) {
    std::uint32_t b = 0;
    // The fixed width rejects a float that lost digits, which would otherwise still read as a
    // valid but different number.
    if (text.size() != 8 || !number(text, b, 16)) return false;
    out = std::bit_cast<float>(b);
    return true;
}

// The results are views into `line`, so they last only as long as the text behind it. Runs of
// spaces count as one separator, and a line of nothing but spaces gives no words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// "key value with spaces": the key and the rest of the line.
bool keyAndValue(std::string_view rest, std::pair<std::string, std::string>& out) {
    // Only the first space splits, so "a b c" gives key "a" and value "b c". Without a space, find
    // returns npos, substr takes the whole rest as the key, and the value stays empty.
    const std::size_t space = rest.find(' ');
    out.first = std::string(rest.substr(0, space));
    out.second = space == std::string_view::npos ? std::string() : std::string(rest.substr(space + 1));
    return !out.first.empty();
}

} // namespace

std::string VkRecording::thisBuild() {
    return VELKOR_BUILD_ID;
}

// parse splits on newlines and spaces, so no text here may contain a newline, and the scene and
// the keys may not contain a space. A key "a b" with value "c" would come back as key "a" with
// value "b c".
std::string VkRecording::headerText() const {
    std::string out = "velkor-recording " + std::to_string(FORMAT) + "\n";
    out += "build " + build + "\n";
    out += "seed " + std::to_string(seed) + "\n";
    out += "scene " + scene + "\n";
    out += "clock " + std::to_string(clockStart) + "\n";
    for (const auto& [k, v] : prefs) out += "pref " + k + " " + v + "\n";
    for (const auto& [k, v] : options) out += "option " + k + " " + v + "\n";
    return out;
}

std::string VkRecording::frameLine(float dt) {
    return "f " + bitsText(dt) + "\n";
}

// The tag and six fields make the seven words parse insists on, in this order; change both
// together.
std::string VkRecording::controlsLine(const VkControls& c) {
    return "s " + bitsText(c.aileronInput) + " " + bitsText(c.elevatorInput) + " " + bitsText(c.rudderInput) +
           " " + bitsText(c.throttleInput) + " " + std::to_string(c.triggerInput) + " " +
           (c.wheel_brake_input ? "1" : "0") + "\n";
}

std::string VkRecording::endLine(std::uint64_t hash, std::int64_t steps, std::size_t frames,
                                 std::size_t controls) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return "end " + std::string(text) + " " + std::to_string(steps) + " " + std::to_string(frames) + " " +
           std::to_string(controls) + "\n";
}

bool VkRecording::load(const std::string& path, VkRecording& out, std::string& error) {
    // Binary mode keeps the bytes as they were written, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, out, error);
}

bool VkRecording::parse(const std::string& text, const std::string& source, VkRecording& out,
                        std::string& error) {
    // Clears what an earlier parse left, since frames and controls are appended below.
    out = VkRecording();
    int lineNo = 0;
    bool ended = false;
    bool sawBuild = false, sawSeed = false, sawScene = false, sawClock = false;
    std::size_t endFrames = 0, endControls = 0;
    auto fail = [&](const std::string& what) {
        error = source + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        // The newline is the proof that a line is whole. An end line cut from 5998 to 59 would
        // still hold a valid number, so a last line without a newline is refused before it is
        // read.
        if (nl == std::string::npos) {
            ++lineNo;
            return fail("the recording is cut short (its last line is incomplete)");
        }
        // This view, and the words cut from it, point into `text`; whatever is kept in `out` is
        // copied into its own string.
        const std::string_view line(text.data() + pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (ended) return fail("there is more after the end line");
        if (lineNo == 1) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The prefix is 17 characters long, hence the substr(17) below.
            if (line.rfind("velkor-recording ", 0) != 0) {
                error = source + " is not a Velkor recording";
                return false;
            }
            int format = 0;
            if (!number(line.substr(17), format)) return fail("damaged format line");
            if (format != FORMAT) {
                error = source + " has recording format " + std::to_string(format) +
                        "; this build reads format " + std::to_string(FORMAT);
                return false;
            }
            continue;
        }
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) return fail("empty line");
        const std::string_view kind = w[0];
        // Keeps everything after the separating space as it stands, so spaces inside a build or a
        // preference value survive, which they would not in `w`.
        const std::string_view rest =
            line.size() > kind.size() ? line.substr(kind.size() + 1) : std::string_view();
        if (kind == "f") {
            float dt = 0.0f;
            // Written as a negated range so that NaN fails too: every comparison with NaN is
            // false. A length of 0 passes, 10 does not.
            if (w.size() != 2 || !bits(w[1], dt) || !(dt >= 0.0f && dt < 10.0f))
                return fail("damaged frame line");
            out.frames.push_back(dt);
        } else if (kind == "s") {
            VkControls c;
            int trigger = 0, brake = 0;
            if (w.size() != 7 || !bits(w[1], c.aileronInput) || !bits(w[2], c.elevatorInput) ||
                !bits(w[3], c.rudderInput) || !bits(w[4], c.throttleInput) || !number(w[5], trigger) ||
                !number(w[6], brake) || brake < 0 || brake > 1)
                return fail("damaged controls line");
            c.triggerInput = trigger;
            c.wheel_brake_input = brake == 1;
            out.controls.push_back(c);
        } else if (kind == "build") {
            out.build = std::string(rest);
            // A build line without a value does not count, and is reported as an incomplete header
            // after the loop.
            sawBuild = !out.build.empty();
        } else if (kind == "seed") {
            if (w.size() != 2 || !number(w[1], out.seed)) return fail("damaged seed line");
            sawSeed = true;
        } else if (kind == "scene") {
            if (w.size() != 2) return fail("damaged scene line");
            out.scene = std::string(w[1]);
            sawScene = true;
        } else if (kind == "clock") {
            if (w.size() != 2 || !number(w[1], out.clockStart)) return fail("damaged clock line");
            sawClock = true;
        } else if (kind == "pref" || kind == "option") {
            std::pair<std::string, std::string> kv;
            if (!keyAndValue(rest, kv)) return fail("damaged " + std::string(kind) + " line");
            (kind == "pref" ? out.prefs : out.options).push_back(std::move(kv));
        } else if (kind == "end") {
            // The two counts go into locals, to be compared with what was actually read once the
            // loop is over.
            if (w.size() != 5 || !number(w[1], out.hash, 16) || !number(w[2], out.steps) ||
                !number(w[3], endFrames) || !number(w[4], endControls))
                return fail("damaged end line");
            ended = true;
        } else {
            return fail("unknown line '" + std::string(kind) + "'");
        }
    }
    if (lineNo == 0) {
        error = source + " is empty";
        return false;
    }
    // Header lines are accepted in any order after the format line; only their presence is
    // checked.
    if (!sawBuild || !sawSeed || !sawScene || !sawClock) {
        error = source + ": the header is incomplete (build, seed, scene and clock are needed)";
        return false;
    }
    if (!ended) {
        error = source + ": the recording is cut short (no end line)";
        return false;
    }
    // Catches whole lines that went missing, which the line checks cannot see: with one of 6000
    // frame lines gone, the end line still says 6000 while 5999 were read.
    if (endFrames != out.frames.size() || endControls != out.controls.size()) {
        error = source + ": damaged: the end line counts " + std::to_string(endFrames) + " frames and " +
                std::to_string(endControls) + " control records, the file holds " +
                std::to_string(out.frames.size()) + " and " + std::to_string(out.controls.size());
        return false;
    }
    // Checked last, so a damaged file is reported as damaged even when it also comes from another
    // build.
    if (out.build != thisBuild()) {
        error = source + " was recorded by build " + out.build + "; this is build " + thisBuild() +
                ", and a replay needs the build that recorded it";
        return false;
    }
    return true;
}
