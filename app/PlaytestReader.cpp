#include "app/PlaytestReader.hpp"

#include "app/CommandLine.hpp"
#include "app/Playtest.hpp"
#include "app/PlaytestRecorder.hpp"
#include "engine/platform/ArabicShaper.hpp"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>

namespace app {

namespace playtest {

void Fail(std::string_view reason) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string line;
    line.reserve(reason.size());
    for (const char ch : reason) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            line += "\\n";
        } else if (ch == '\r') {
            line += "\\r";
        } else if (ch == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            line += "\\x";
            line += Hex[byte >> 4];
            line += Hex[byte & 0xf];
        } else {
            line += ch;
        }
    }
    throw LineFailure{std::move(line)};
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' && (i == 0 || IsSpace(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

namespace {

/// Reads words and quoted strings off a line, left to right.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() {
        SkipSpace();
        return pos_ >= text_.size();
    }

    /// The next word or quoted string; fails with `what` when the line ends first.
    std::string Next(std::string_view what) {
        if (AtEnd()) Fail("missing " + std::string(what));
        if (text_[pos_] != '"') {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
            return std::string(text_.substr(start, pos_ - start));
        }
        std::string out;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (c == '\\' && pos_ + 1 < text_.size()) {
                const char escaped = text_[++pos_];
                out += escaped == 'n' ? '\n' : escaped;
            } else if (c == '"') {
                ++pos_;
                if (pos_ < text_.size() && !IsSpace(text_[pos_])) Fail("a quoted " + std::string(what) + " must end its word");
                return out;
            } else {
                out += c;
            }
        }
        Fail("the quoted " + std::string(what) + " has no closing quote");
    }

    /// The rest of the line as written, without the spaces around it.
    std::string Rest() {
        SkipSpace();
        const std::string_view rest = Trim(text_.substr(pos_));
        pos_ = text_.size();
        return std::string(rest);
    }

    void ExpectEnd() {
        if (!AtEnd()) Fail("unexpected '" + std::string(Trim(text_.substr(pos_))) + "' at the end of the line");
    }

private:
    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

double ParseSeconds(std::string_view text) {
    const auto seconds = ParseNumber<double>(text);
    if (!seconds || *seconds < 0.0) Fail("'" + std::string(text) + "' is not a number of seconds");
    // A script that waits longer than this never ends in practice.
    if (*seconds > MaxRunSeconds)
        Fail("'" + std::string(text) + "' s is longer than a day (at most " +
             std::to_string(static_cast<long>(MaxRunSeconds)) + " s)");
    return *seconds;
}

Condition ParseCondition(std::string_view text) {
    Cursor in(text);
    Condition c;
    c.source = std::string(Trim(text));
    const std::string kind = in.Next("condition (key, active, text, log, at or latin)");
    if (kind == "key") {
        c.kind = Condition::Kind::Key;
        c.subject = in.Next("key name");
        c.op = in.Next("comparison (= != < <= > >=)");
        static const char* const ops[] = {"=", "!=", "<", "<=", ">", ">="};
        if (std::find(std::begin(ops), std::end(ops), c.op) == std::end(ops))
            Fail("unknown comparison '" + c.op + "' (use = != < <= > >=)");
        if (in.AtEnd()) Fail("missing value to compare with");
        const std::string rest = in.Rest();
        if (!rest.empty() && rest.front() == '"') {
            Cursor quoted(rest);
            c.value = quoted.Next("value");
            quoted.ExpectEnd();
        } else {
            c.value = rest;
            c.absentValue = rest == "absent";
        }
        if (c.absentValue && c.op != "=" && c.op != "!=") Fail("'absent' compares only with = or !=");
    } else if (kind == "active") {
        c.kind = Condition::Kind::Active;
        c.subject = in.Next("path");
        const std::string flag = in.Next("true or false");
        if (flag != "true" && flag != "false") Fail("'" + flag + "' is neither true nor false");
        c.expectActive = flag == "true";
        in.ExpectEnd();
    } else if (kind == "text") {
        c.kind = Condition::Kind::Text;
        c.subject = in.Next("path");
        // Arabic is written in logical order, as the sheet holds it; the game shows it shaped.
        c.value = engine::ArabicShaper::Shape(in.Next("text"));
        in.ExpectEnd();
    } else if (kind == "log") {
        c.kind = Condition::Kind::Log;
        c.value = in.Next("log text");
        in.ExpectEnd();
    } else if (kind == "at") {
        c.kind = Condition::Kind::At;
        c.subject = in.Next("path");
        c.value = in.Next("key prefix");
        in.ExpectEnd();
    } else if (kind == "latin") {
        c.kind = Condition::Kind::Latin;
        if (in.Next("'none'") != "none") Fail("'latin' is followed by 'none' (and 'but WORD ...' for the words that may show)");
        if (!in.AtEnd()) {
            if (in.Next("'but'") != "but") Fail("after 'latin none' comes 'but WORD ...' or nothing");
            if (in.AtEnd()) Fail("'but' names at least one word");
            while (!in.AtEnd()) c.allowed.push_back(in.Next("word"));
        }
    } else {
        Fail("unknown condition '" + kind + "' (use key, active, text, log, at or latin)");
    }
    return c;
}

void ReadSet(Cursor& in, Command& c) {
    c.path = in.Next("key");
    c.valueType = in.Next("type (int, float or string)");
    if (c.valueType == "string") {
        c.text = in.Rest();
        return;
    }
    const std::string word = in.Next("value");
    if (!in.AtEnd() && StripComment(in.Rest()).size() > 0) Fail("unexpected text after the value '" + word + "'");
    if (c.valueType == "int") {
        const auto value = ParseNumber<std::int32_t>(word);
        if (!value) Fail("'" + word + "' is not an int");
        c.intValue = *value;
    } else if (c.valueType == "float") {
        const auto value = ParseNumber<float>(word);
        if (!value) Fail("'" + word + "' is not a float");
        c.floatValue = *value;
    } else {
        Fail("unknown type '" + c.valueType + "' (use int, float or string)");
    }
}

void ReadUntil(std::string_view rest, Command& c) {
    // CONDITION within SECONDS: the last two words are the limit.
    const std::string_view text = Trim(rest);
    const std::size_t lastSpace = text.find_last_of(" \t");
    if (lastSpace == std::string_view::npos) Fail("until needs CONDITION within SECONDS");
    const std::string_view secondsWord = text.substr(lastSpace + 1);
    const std::string_view head = Trim(text.substr(0, lastSpace));
    if (head.size() < 6 || head.substr(head.size() - 6) != "within" ||
        (head.size() > 6 && !IsSpace(head[head.size() - 7])))
        Fail("until needs CONDITION within SECONDS");
    c.seconds = ParseSeconds(secondsWord);
    c.word = std::string(secondsWord);
    c.condition = ParseCondition(head.substr(0, head.size() - 6));
}

} // namespace

Command ReadCommand(std::string_view rawLine) {
    const std::string_view line = StripComment(rawLine);
    Cursor in(line);
    Command c;
    if (in.AtEnd()) return c;
    c.name = in.Next("command");
    if (c.name == "seed") {
        const std::string word = in.Next("seed");
        in.ExpectEnd();
        const auto seed = ParseNumber<std::uint64_t>(word);
        if (!seed) Fail("'" + word + "' is not a seed (a whole number)");
        c.seed = *seed;
    } else if (c.name == "date") {
        c.word = in.Next("date");
        in.ExpectEnd();
        const auto date = engine::DeviceClock::Parse(c.word);
        if (!date) Fail("'" + c.word + "' is not a date (YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS])");
        c.date = *date;
    } else if (c.name == "load") {
        c.word = in.Next("build index");
        in.ExpectEnd();
        const auto index = ParseNumber<int>(c.word);
        if (!index || *index < 0) Fail("'" + c.word + "' is not a build index");
        c.buildIndex = *index;
    } else if (c.name == "restart" || c.name == "invariants") {
        in.ExpectEnd();
    } else if (c.name == "set") {
        Cursor raw(Trim(rawLine)); // a string value is taken as written, '#' included
        raw.Next("command");
        ReadSet(raw, c);
    } else if (c.name == "wait") {
        c.seconds = ParseSeconds(in.Next("seconds"));
        in.ExpectEnd();
    } else if (c.name == "frames") {
        const std::string word = in.Next("number of frames");
        in.ExpectEnd();
        const auto frames = ParseNumber<long long>(word);
        // A day at 240 frames a second.
        if (!frames || *frames < 0 || *frames > static_cast<long long>(MaxRunSeconds) * 240)
            Fail("'" + word + "' is not a number of frames (0 to a day's worth)");
        c.frames = *frames;
    } else if (c.name == "screen") {
        const std::string w = in.Next("width"), h = in.Next("height");
        in.ExpectEnd();
        const auto width = ParseNumber<int>(w), height = ParseNumber<int>(h);
        if (!width || !height || *width < 1 || *height < 1 || *width > 16384 || *height > 16384)
            Fail("'" + w + " " + h + "' is not a screen size (1 to 16384 pixels a side)");
        c.width = *width;
        c.height = *height;
    } else if (c.name == "input") {
        std::vector<std::string> words;
        while (!in.AtEnd()) words.push_back(in.Next("value"));
        std::string error;
        if (!ParseInput(words, c.event, error)) Fail(error);
    } else if (c.name == "aim" || c.name == "walk" || c.name == "press" || c.name == "tap") {
        c.path = in.Next("path");
        in.ExpectEnd();
    } else if (c.name == "turn") {
        c.word = in.Next("degrees");
        const auto degrees = ParseNumber<float>(c.word);
        if (!degrees || !std::isfinite(*degrees) || std::fabs(*degrees) > 360.0f)
            Fail("'" + c.word + "' is not a turn in degrees (-360 to 360)");
        c.floatValue = *degrees;
        in.ExpectEnd();
    } else if (c.name == "slide") {
        c.path = in.Next("path");
        do {
            const std::string word = in.Next("fraction of the track");
            const auto fraction = ParseNumber<float>(word);
            if (!fraction || !(*fraction >= 0.0f && *fraction <= 1.0f))
                Fail("'" + word + "' is not a fraction from 0 to 1");
            c.fractions.push_back(*fraction);
        } while (!in.AtEnd());
    } else if (c.name == "hold") {
        c.path = in.Next("path");
        c.seconds = ParseSeconds(in.Next("seconds"));
        in.ExpectEnd();
    } else if (c.name == "type") {
        Cursor raw(Trim(rawLine));
        raw.Next("command");
        c.path = raw.Next("path");
        c.text = raw.Rest();
    } else if (c.name == "key") {
        c.path = in.Next("key name");
        c.seconds = ParseSeconds(in.Next("seconds"));
        in.ExpectEnd();
    } else if (c.name == "until") {
        ReadUntil(line.substr(line.find("until") + 5), c);
    } else if (c.name == "expect") {
        c.condition = ParseCondition(in.Rest());
    } else {
        Fail("unknown command '" + c.name + "'");
    }
    c.line = std::string(Trim(c.name == "set" ? rawLine : line));
    return c;
}

bool HasCommand(std::string_view script) {
    for (std::size_t start = 0; start <= script.size();) {
        const std::size_t newline = script.find('\n', start);
        if (!Trim(StripComment(script.substr(start, newline - start))).empty()) return true;
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return false;
}

std::string CutRecordingProblem(std::string_view script) {
    const std::size_t firstEnd = script.find('\n');
    if (Trim(script.substr(0, firstEnd)) != RecordingHeaderLine) return {};
    for (std::size_t start = 0; start <= script.size();) {
        const std::size_t newline = script.find('\n', start);
        if (Trim(script.substr(start, newline - start)) == RecordingEndLine) return {};
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return "is a recording that was cut short (its closing line \"" + std::string(RecordingEndLine) +
           "\" is missing), so it cannot replay what was recorded; delete its first line to play what it holds";
}

} // namespace playtest

int ReadPlaytestScript(std::string_view script, std::ostream& out) {
    int lineNumber = 0;
    for (std::size_t start = 0; start <= script.size(); ++lineNumber) {
        const std::size_t newline = std::min(script.find('\n', start), script.size());
        try {
            playtest::ReadCommand(script.substr(start, newline - start));
        } catch (const playtest::LineFailure& failure) {
            out << "line " << lineNumber + 1 << ": " << failure.reason << "\n";
            return 1;
        }
        start = newline + 1;
    }
    return 0;
}

bool ReadPlaytestFile(const std::filesystem::path& script, std::string& text, std::ostream& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(script, ec)) {
        out << "playtest: " << script.string() << " is a folder, not a script\n";
        return false;
    }
    std::ifstream file(script, std::ios::binary);
    if (!file) {
        out << "playtest: cannot read " << script.string() << "\n";
        return false;
    }
    std::ostringstream read;
    read << file.rdbuf();
    text = std::move(read).str();
    if (text.empty()) {
        out << "playtest: " << script.string() << " is empty\n";
        return false;
    }
    if (!playtest::HasCommand(text)) {
        out << "playtest: " << script.string() << " has no commands, only blank lines and comments\n";
        return false;
    }
    if (const std::string cut = playtest::CutRecordingProblem(text); !cut.empty()) {
        out << "playtest: " << script.string() << " " << cut << "\n";
        return false;
    }
    return true;
}

} // namespace app
