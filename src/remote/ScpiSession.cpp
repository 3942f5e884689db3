#include "remote/ScpiSession.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "remote/RemoteHost.h"
#include "remote/ScpiCommands.h"

namespace {

bool IsBlank(char c) {
    // IEEE 488.2 white space: the control characters other than newline, and the space.
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 && c != '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// A definite-length block starting at s[i] == '#': how many bytes it takes (header and data),
// or nullopt when it is not complete within s. `isBlock` says whether it is one at all.
std::optional<size_t> BlockSize(std::string_view s, size_t i, bool& isBlock) {
    isBlock = i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9';
    if (!isBlock) return std::nullopt;
    const size_t digits = static_cast<size_t>(s[i + 1] - '0');
    if (i + 2 + digits > s.size()) return std::nullopt;
    size_t length = 0;
    for (size_t k = 0; k < digits; ++k) {
        const char c = s[i + 2 + k];
        if (!IsDigit(c)) return std::nullopt;
        length = length * 10 + static_cast<size_t>(c - '0');
    }
    if (length > s.size() - (i + 2 + digits)) return std::nullopt;
    return 2 + digits + length;
}

// Splits a program message at the semicolons outside strings and blocks.
std::vector<std::string> SplitUnits(std::string_view message) {
    std::vector<std::string> units;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (quote) {
            if (c == quote) quote = 0;  // a doubled quote closes and reopens: the same
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            bool isBlock = false;
            if (std::optional<size_t> n = BlockSize(message, i, isBlock)) i += *n - 1;
        } else if (c == ';') {
            units.emplace_back(message.substr(start, i - start));
            start = i + 1;
        }
    }
    units.emplace_back(message.substr(start));
    return units;
}

// One node of a header pattern: "MEASure", "[:NEXT]", "OUTPut#".
struct PatternNode {
    std::string_view name;
    bool optional = false;
    bool suffix = false;
};

struct Pattern {
    std::vector<PatternNode> nodes;
    bool query = false;
    bool common = false;
};

Pattern ParsePattern(std::string_view p) {
    Pattern out;
    if (!p.empty() && p.back() == '?') {
        out.query = true;
        p.remove_suffix(1);
    }
    if (!p.empty() && p.front() == '*') {
        out.common = true;
        out.nodes.push_back({p, false, false});
        return out;
    }
    while (!p.empty()) {
        PatternNode node;
        if (p.front() == '[') {
            node.optional = true;
            const size_t close = p.find(']');
            std::string_view inner = p.substr(1, close - 1);
            p.remove_prefix(close == std::string_view::npos ? p.size() : close + 1);
            if (!inner.empty() && inner.front() == ':') inner.remove_prefix(1);
            node.name = inner;
        } else {
            if (p.front() == ':') p.remove_prefix(1);
            const size_t end = p.find_first_of(":[");
            node.name = p.substr(0, end);
            p.remove_prefix(end == std::string_view::npos ? p.size() : end);
        }
        if (!node.name.empty() && node.name.back() == '#') {
            node.suffix = true;
            node.name.remove_suffix(1);
        }
        out.nodes.push_back(node);
    }
    return out;
}

bool NodeMatches(const PatternNode& node, std::string_view mnemonic, int& suffix) {
    suffix = 1;
    size_t digits = 0;
    while (digits < mnemonic.size() && IsDigit(mnemonic[mnemonic.size() - 1 - digits])) ++digits;
    if (digits > 0) {
        if (!node.suffix || digits > 9) return false;
        std::string_view number = mnemonic.substr(mnemonic.size() - digits);
        std::from_chars(number.data(), number.data() + number.size(), suffix);
        mnemonic.remove_suffix(digits);
    }
    return ScpiMnemonicMatches(mnemonic, node.name);
}

bool MatchNodes(const std::vector<PatternNode>& nodes, size_t ni,
                const std::vector<std::string>& mnemonics, size_t mi, std::vector<int>& suffixes) {
    if (ni == nodes.size()) return mi == mnemonics.size();
    const PatternNode& node = nodes[ni];
    int suffix = 1;
    if (mi < mnemonics.size() && NodeMatches(node, mnemonics[mi], suffix)) {
        if (node.suffix) suffixes.push_back(suffix);
        if (MatchNodes(nodes, ni + 1, mnemonics, mi + 1, suffixes)) return true;
        if (node.suffix) suffixes.pop_back();
    }
    if (node.optional) {
        if (node.suffix) suffixes.push_back(1);
        if (MatchNodes(nodes, ni + 1, mnemonics, mi, suffixes)) return true;
        if (node.suffix) suffixes.pop_back();
    }
    return false;
}

// The row a header names, with the suffixes of its "#" nodes.
const ScpiCommand* FindCommand(const std::vector<std::string>& mnemonics, bool common, bool query,
                               std::vector<int>& suffixes) {
    for (const ScpiCommand& row : ScpiCommandTable()) {
        const Pattern p = ParsePattern(row.pattern);
        if (p.query != query || p.common != common) continue;
        suffixes.clear();
        if (common) {
            if (mnemonics.size() == 1 && EqualNoCase(mnemonics[0], p.nodes[0].name)) return &row;
            continue;
        }
        if (MatchNodes(p.nodes, 0, mnemonics, 0, suffixes)) return &row;
    }
    return nullptr;
}

}  // namespace

bool ScpiHeaderMatches(std::string_view pattern, std::string_view header,
                       std::vector<int>* suffixes) {
    const Pattern p = ParsePattern(pattern);
    const bool query = !header.empty() && header.back() == '?';
    if (query) header.remove_suffix(1);
    if (query != p.query) return false;
    if (p.common) return EqualNoCase(header, p.nodes[0].name);
    if (!header.empty() && header.front() == ':') header.remove_prefix(1);
    std::vector<std::string> mnemonics;
    while (!header.empty()) {
        const size_t colon = header.find(':');
        mnemonics.emplace_back(header.substr(0, colon));
        header.remove_prefix(colon == std::string_view::npos ? header.size() : colon + 1);
    }
    std::vector<int> found;
    if (!MatchNodes(p.nodes, 0, mnemonics, 0, found)) return false;
    if (suffixes) *suffixes = std::move(found);
    return true;
}

namespace {

int EventStatusBit(int code) {
    if (code <= -400) return 4;   // query error
    if (code <= -300) return 8;   // device-specific error
    if (code <= -200) return 16;  // execution error
    if (code <= -100) return 32;  // command error
    return 0;
}

}  // namespace

// --- Shared helpers ------------------------------------------------------------------------

std::string_view ScpiErrorText(int code) {
    static const struct {
        int code;
        std::string_view text;
    } kTexts[] = {
        {0, "No error"},
        {kCommandError, "Command error"},
        {kInvalidCharacter, "Invalid character"},
        {kSyntaxError, "Syntax error"},
        {kInvalidSeparator, "Invalid separator"},
        {kDataTypeError, "Data type error"},
        {kParameterNotAllowed, "Parameter not allowed"},
        {kMissingParameter, "Missing parameter"},
        {kUndefinedHeader, "Undefined header"},
        {kHeaderSuffixOutOfRange, "Header suffix out of range"},
        {kInvalidStringData, "Invalid string data"},
        {kBlockDataError, "Block data error"},
        {kInvalidBlockData, "Invalid block data"},
        {kDataOutOfRange, "Data out of range"},
        {kTooMuchData, "Too much data"},
        {kIllegalParameterValue, "Illegal parameter value"},
        {kHardwareError, "Hardware error"},
        {kQueueOverflow, "Queue overflow"},
    };
    for (const auto& t : kTexts)
        if (t.code == code) return t.text;
    return "Error";
}

bool ScpiMnemonicMatches(std::string_view mnemonic, std::string_view pattern) {
    if (mnemonic.empty()) return false;
    if (EqualNoCase(mnemonic, pattern)) return true;
    size_t k = 0;
    for (char c : pattern) {
        if (!(std::isupper(static_cast<unsigned char>(c)) || IsDigit(c))) continue;
        if (k >= mnemonic.size() || Upper(mnemonic[k]) != c) return false;
        ++k;
    }
    return k == mnemonic.size();
}

std::string ScpiNumber(double value) {
    if (!std::isfinite(value)) return "9.91E37";
    if (value == 0) return "0";  // no "-0"
    char text[400];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc()) return "9.91E37";
    return std::string(text, end);
}

// --- ScpiCall ------------------------------------------------------------------------------

void ScpiCall::Error(int code, std::string_view info) {
    errors_.emplace_back(code, std::string(info));
}

std::optional<size_t> ScpiCall::Choice(size_t index, std::span<const std::string_view> patterns,
                                       std::optional<size_t> absent) {
    if (index >= params.size()) {
        if (!absent) Error(kMissingParameter);
        return absent;
    }
    const ScpiParam& p = params[index];
    if (p.kind != ScpiParam::Kind::Data) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    for (size_t i = 0; i < patterns.size(); ++i)
        if (ScpiMnemonicMatches(p.text, patterns[i])) return i;
    Error(kIllegalParameterValue);
    return std::nullopt;
}

std::optional<int> ScpiCall::Channel(size_t index, int channels) {
    if (index >= params.size()) return 1;
    const ScpiParam& p = params[index];
    if (p.kind != ScpiParam::Kind::Data) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    std::string_view text = p.text;
    size_t digits = 0;
    while (digits < text.size() && IsDigit(text[text.size() - 1 - digits])) ++digits;
    int n = 1;
    if (digits > 0) {
        if (digits > 3) {
            Error(kIllegalParameterValue);
            return std::nullopt;
        }
        std::from_chars(text.data() + text.size() - digits, text.data() + text.size(), n);
        text.remove_suffix(digits);
    }
    if (!ScpiMnemonicMatches(text, "CHANnel") || n < 1 || n > channels) {
        Error(kIllegalParameterValue);
        return std::nullopt;
    }
    return n;
}

std::optional<double> ScpiCall::Number(size_t index) {
    if (index >= params.size()) {
        Error(kMissingParameter);
        return std::nullopt;
    }
    const ScpiParam& p = params[index];
    double v = 0;
    const char* first = p.text.data();
    const char* last = first + p.text.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, v);
    if (p.kind != ScpiParam::Kind::Data || first == last || ec != std::errc() || end != last) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> ScpiCall::String(size_t index) {
    if (index >= params.size()) {
        Error(kMissingParameter);
        return std::nullopt;
    }
    if (params[index].kind != ScpiParam::Kind::String) {
        Error(kDataTypeError);
        return std::nullopt;
    }
    return params[index].text;
}

void ScpiCall::Reply(std::string_view text) {
    if (!reply_.empty()) reply_ += ';';
    reply_ += text;
}

void ScpiCall::ReplyNumber(double value) {
    Reply(ScpiNumber(value));
}

void ScpiCall::ReplyMeasured(std::optional<double> value) {
    Reply(value ? ScpiNumber(*value) : std::string("9.91E37"));
}

void ScpiCall::ReplyString(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    Reply(quoted);
}

void ScpiCall::ReplyBlock(std::string_view bytes) {
    const std::string length = std::to_string(bytes.size());
    std::string block = "#" + std::to_string(length.size()) + length;
    block += bytes;
    Reply(block);
}

// --- ScpiFramer ----------------------------------------------------------------------------

void ScpiFramer::Finish(Message m) {
    readyBytes_ += m.text.size();
    ready_.push_back(std::move(m));
}

void ScpiFramer::Append(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        switch (state_) {
            case State::Discard:
                if (c == '\n') state_ = State::Normal;
                continue;
            case State::BlockData: {
                // Whole runs of data at once: a block may be most of the line.
                const size_t n = std::min(blockRemaining_, bytes.size() - i);
                partial_.append(bytes.substr(i, n));
                blockRemaining_ -= n;
                i += n - 1;
                if (blockRemaining_ == 0) state_ = State::Normal;
                break;
            }
            case State::BlockDigits:
                partial_ += c;
                if (c >= '1' && c <= '9') {
                    lengthDigits_ = c - '0';
                    blockRemaining_ = 0;
                    state_ = State::BlockLength;
                } else {
                    // Not a definite-length block (#0, #H1F, ...): the parser judges it.
                    state_ = State::Normal;
                    if (c == '\n') {
                        partial_.pop_back();
                        Finish({std::move(partial_)});
                        partial_.clear();
                    }
                }
                break;
            case State::BlockLength:
                partial_ += c;
                if (IsDigit(c)) {
                    blockRemaining_ = blockRemaining_ * 10 + static_cast<size_t>(c - '0');
                    if (--lengthDigits_ == 0)
                        state_ = blockRemaining_ > 0 ? State::BlockData : State::Normal;
                } else {
                    state_ = State::Normal;  // a bad length: the parser reports the block
                    if (c == '\n') {
                        partial_.pop_back();
                        Finish({std::move(partial_)});
                        partial_.clear();
                    }
                }
                break;
            case State::String:
            case State::Normal:
                if (c == '\n') {
                    if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
                    Finish({std::move(partial_)});
                    partial_.clear();
                    state_ = State::Normal;
                    break;
                }
                partial_ += c;
                if (state_ == State::String) {
                    if (c == quote_) state_ = State::Normal;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::String;
                } else if (c == '#') {
                    state_ = State::BlockDigits;
                }
                break;
        }
        if (partial_.size() > kMaxMessageBytes) {
            partial_.clear();
            partial_.shrink_to_fit();
            Finish({std::string(), true});
            // The rest of the message goes, newlines in its block included.
            state_ = State::Discard;
            blockRemaining_ = 0;
        }
    }
}

std::optional<ScpiFramer::Message> ScpiFramer::Next() {
    if (ready_.empty()) return std::nullopt;
    Message m = std::move(ready_.front());
    ready_.pop_front();
    readyBytes_ -= m.text.size();
    return m;
}

void ScpiFramer::DropUnfinished() {
    if (partial_.empty() && state_ == State::Normal) return;
    partial_.clear();
    partial_.shrink_to_fit();
    state_ = State::Normal;
    blockRemaining_ = 0;
    Message m;
    m.unfinished = true;
    Finish(std::move(m));
}

// --- ScpiSession ---------------------------------------------------------------------------

struct ScpiSession::Unit {
    std::vector<std::string> mnemonics;
    bool common = false;
    bool query = false;
    bool absolute = false;
    std::vector<ScpiParam> params;
};

namespace {

// Parses one program message unit; 0 when it is good, else the error number.
int ParseUnit(std::string_view text, ScpiSession::Unit* out);

}  // namespace

void ScpiSession::QueueError(int code, std::string_view info) {
    eventStatus_ |= EventStatusBit(code);
    std::string text(ScpiErrorText(code));
    if (!info.empty()) {
        text += "; ";
        text += info;
    }
    if (errors_.size() >= kErrorQueueSize) {
        // The newest entry says that errors were lost; later ones are dropped.
        if (errors_.back().first != kQueueOverflow)
            errors_.back() = {kQueueOverflow, std::string(ScpiErrorText(kQueueOverflow))};
        return;
    }
    errors_.emplace_back(code, std::move(text));
}

std::string ScpiSession::NextError() {
    int code = 0;
    std::string text(ScpiErrorText(0));
    if (!errors_.empty()) {
        code = errors_.front().first;
        text = std::move(errors_.front().second);
        errors_.pop_front();
    }
    std::string quoted;
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return std::to_string(code) + ",\"" + quoted + "\"";
}

void ScpiSession::ClearStatus() {
    errors_.clear();
    eventStatus_ = 0;
}

int ScpiSession::TakeEventStatus() {
    const int status = eventStatus_;
    eventStatus_ = 0;
    return status;
}

void ScpiSession::WaitForOperations(std::optional<std::string> reply, bool setOperationComplete) {
    waiting_ = true;
    waitReply_ = std::move(reply);
    waitSetsOpc_ = setOperationComplete;
}

bool ScpiSession::FinishWait() {
    if (host_.OperationsPending()) return false;
    waiting_ = false;
    if (waitReply_) {
        if (!reply_.empty()) reply_ += ';';
        reply_ += *waitReply_;
    }
    if (waitSetsOpc_) eventStatus_ |= 1;
    waitReply_.reset();
    waitSetsOpc_ = false;
    return true;
}

void ScpiSession::DropUnfinished() {
    framer_.DropUnfinished();
}

std::string ScpiSession::TakeOutput() {
    std::string out;
    out.swap(output_);
    return out;
}

void ScpiSession::EndMessage() {
    if (!reply_.empty()) {
        output_ += reply_;
        output_ += '\n';
        reply_.clear();
    }
    units_.clear();
    nextUnit_ = 0;
    inMessage_ = false;
}

void ScpiSession::Run(size_t outputBudget,
                      std::optional<std::chrono::steady_clock::time_point> until) {
    until_ = until;
    ranOne_ = false;
    while (output_.size() < outputBudget && !OutOfTime()) {
        if (waiting_ && !FinishWait()) return;
        if (!inMessage_) {
            std::optional<ScpiFramer::Message> m = framer_.Next();
            if (!m) return;
            if (m->tooLong) {
                QueueError(kTooMuchData, "a line is at most 65536 bytes");
                continue;
            }
            if (m->unfinished) {
                QueueError(kBlockDataError, "the block's data did not come");
                continue;
            }
            units_ = SplitUnits(m->text);
            nextUnit_ = 0;
            reply_.clear();
            path_.clear();
            inMessage_ = true;
        }
        RunMessage();
    }
}

bool ScpiSession::OutOfTime() const {
    return ranOne_ && until_ && std::chrono::steady_clock::now() >= *until_;
}

void ScpiSession::RunMessage() {
    while (nextUnit_ < units_.size()) {
        if (OutOfTime()) return;  // the rest of the line in the next turn
        const std::string text = std::move(units_[nextUnit_]);
        ++nextUnit_;
        Unit unit;
        if (Trim(text).empty()) continue;  // an empty line or a stray separator
        if (reply_.size() > kMaxReplyBytes) {
            QueueError(kTooMuchData, "the line's responses grew too long");
            continue;
        }
        if (const int error = ParseUnit(text, &unit)) {
            QueueError(error);
            continue;
        }
        RunUnit(unit);
        ranOne_ = true;
        if (waiting_ && !FinishWait()) return;
    }
    EndMessage();
}

bool ScpiSession::RunUnit(const Unit& unit) {
    std::vector<int> suffixes;
    std::vector<std::string> full;
    const ScpiCommand* row = nullptr;
    if (!unit.common && !unit.absolute && !path_.empty()) {
        // A header without a leading colon continues the path of the one before it.
        full = path_;
        full.insert(full.end(), unit.mnemonics.begin(), unit.mnemonics.end());
        row = FindCommand(full, false, unit.query, suffixes);
    }
    if (!row) {
        full = unit.mnemonics;
        row = FindCommand(full, unit.common, unit.query, suffixes);
    }
    if (!row) {
        QueueError(kUndefinedHeader);
        return false;
    }
    if (!unit.common) path_.assign(full.begin(), full.end() - 1);
    if (static_cast<int>(unit.params.size()) < row->minParams) {
        QueueError(kMissingParameter);
        return false;
    }
    if (static_cast<int>(unit.params.size()) > row->maxParams) {
        QueueError(kParameterNotAllowed);
        return false;
    }
    ScpiCall call(host_, *this, settings_, unit.params, suffixes, reply_);
    row->handler(call);
    for (const auto& [code, text] : call.errors()) QueueError(code, text);
    // Where the face would have shown a message box, the client gets it as an error.
    for (std::string m = host_.TakeMessage(); !m.empty(); m = host_.TakeMessage())
        QueueError(kHardwareError, m);
    return call.errors().empty();
}

namespace {

bool IsMnemonicStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsMnemonicChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

int ParseUnit(std::string_view text, ScpiSession::Unit* out) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) return kSyntaxError;
    // The header.
    if (text[i] == '*') {
        out->common = true;
        size_t start = i++;
        while (i < n && IsMnemonicStart(text[i])) ++i;
        if (i == start + 1) return kSyntaxError;
        out->mnemonics.emplace_back(text.substr(start, i - start));
    } else {
        if (text[i] == ':') {
            out->absolute = true;
            ++i;
        }
        for (;;) {
            if (i >= n || !IsMnemonicStart(text[i]))
                return static_cast<unsigned char>(i < n ? text[i] : 0) > 127 ? kInvalidCharacter
                                                                             : kSyntaxError;
            const size_t start = i;
            while (i < n && IsMnemonicChar(text[i])) ++i;
            if (i - start > 64) return kSyntaxError;  // no mnemonic is that long
            out->mnemonics.emplace_back(text.substr(start, i - start));
            if (i < n && text[i] == ':') {
                ++i;
                continue;
            }
            break;
        }
    }
    if (i < n && text[i] == '?') {
        out->query = true;
        ++i;
    }
    if (i == n) return 0;
    if (!IsBlank(text[i]))
        return static_cast<unsigned char>(text[i]) > 127 ? kInvalidCharacter : kSyntaxError;
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) return 0;
    // The parameters, separated by commas.
    for (;;) {
        ScpiParam p;
        const char c = text[i];
        if (c == '"' || c == '\'') {
            p.kind = ScpiParam::Kind::String;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) {
                        p.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                p.text += text[i++];
            }
            if (!closed) return kInvalidStringData;
        } else if (c == '#' && i + 1 < n && IsDigit(text[i + 1])) {
            bool isBlock = false;
            const std::optional<size_t> size = BlockSize(text, i, isBlock);
            if (!size) return kInvalidBlockData;
            const size_t digits = static_cast<size_t>(text[i + 1] - '0');
            p.kind = ScpiParam::Kind::Block;
            p.text = std::string(text.substr(i + 2 + digits, *size - 2 - digits));
            i += *size;
        } else {
            size_t start = i;
            while (i < n && text[i] != ',' && text[i] != '"' && text[i] != '\'') ++i;
            p.text = std::string(Trim(text.substr(start, i - start)));
            if (p.text.empty()) return kSyntaxError;
            for (char ch : p.text)
                if (static_cast<unsigned char>(ch) > 127) return kInvalidCharacter;
        }
        out->params.push_back(std::move(p));
        while (i < n && IsBlank(text[i])) ++i;
        if (i == n) return 0;
        if (text[i] != ',') return kInvalidSeparator;
        ++i;
        while (i < n && IsBlank(text[i])) ++i;
        if (i == n) return kSyntaxError;  // a comma with nothing after it
    }
}

}  // namespace
