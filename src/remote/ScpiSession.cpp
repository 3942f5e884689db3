/*
 * Runs one client's messages and keeps its status: the error queue, the event status register with
 * its enable masks, and the operation-complete flag. Bytes go through framer_; Run takes finished
 * lines and splits them, RunMessage parses each unit, and RunUnit dispatches it to its table row.
 * Run works in turns bounded by an output budget and a deadline. A line can stop partway, after a
 * unit that waits for the host's operations or when time runs out, and nextUnit_ with inMessage_
 * lets the next Run resume there. A line's responses collect in reply_ and move to output_ when
 * the line ends.
 */
#include "remote/ScpiSession.h"

#include "remote/CrossProtocol.h"
#include "remote/RemoteHost.h"
#include "remote/ScpiCommands.h"
#include "remote/ScpiHeader.h"
#include "remote/ScpiParser.h"

namespace {

// Maps an error number to its event status bit by its hundreds range: -113 gives the command error
// bit, -222 execution, -350 device, and anything at -400 or below the query error bit; 0 and
// positive codes set none.
int EventStatusBit(int code) {
    if (code <= -400) return ScpiSession::kQueryError;
    if (code <= -300) return ScpiSession::kDeviceError;
    if (code <= -200) return ScpiSession::kExecutionError;
    if (code <= -100) return ScpiSession::kCommandError;
    return 0;
}

}  // namespace

// The status bit is set even when the queue is full and the entry is dropped.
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

// Takes the oldest error, or code 0 when the queue is empty, and formats it as the number, a comma
// and the quoted text.
std::string ScpiSession::NextError() {
    int code = 0;
    std::string text(ScpiErrorText(0));
    if (!errors_.empty()) {
        code = errors_.front().first;
        text = std::move(errors_.front().second);
        errors_.pop_front();
    }
    return std::to_string(code) + "," + QuotedString(text);
}

void ScpiSession::ClearStatus() {
    errors_.clear();
    eventStatus_ = 0;
    opcArmed_ = false;
}

// Settling first lets an operation that ended since the last check set its bit before the register
// is read; reading clears the register.
int ScpiSession::TakeEventStatus() {
    SettleOperationComplete();
    const int status = eventStatus_;
    eventStatus_ = 0;
    return status;
}

// Built from the present state on every call, so the bits follow the queues. The summary bit is
// set when any enabled event bit is, and the master summary when any bit is shared with
// serviceEnable_.
int ScpiSession::StatusByte() {
    SettleOperationComplete();
    int status = 0;
    if (!errors_.empty()) status |= kErrorQueueBit;
    // Responses of this line not yet sent count as much as those sent and not yet read.
    if (!output_.empty() || !reply_.empty()) status |= kMessageAvailable;
    if (eventStatus_ & eventEnable_) status |= kEventSummary;
    if (status & serviceEnable_) status |= kMasterSummary;
    return status;
}

// With nothing pending, the bit is set at once; otherwise it is set at the first status read that
// finds the host idle.
void ScpiSession::ArmOperationComplete() {
    opcArmed_ = true;
    SettleOperationComplete();
}

void ScpiSession::SettleOperationComplete() {
    if (!opcArmed_ || host_.OperationsPending()) return;
    opcArmed_ = false;
    eventStatus_ |= kOperationComplete;
}

// Run and RunMessage stop at their next check until FinishWait finds the host idle.
void ScpiSession::WaitForOperations(std::optional<std::string> reply) {
    waiting_ = true;
    waitReply_ = std::move(reply);
}

bool ScpiSession::FinishWait() {
    if (host_.OperationsPending()) return false;
    waiting_ = false;
    if (waitReply_) {
        // A deferred answer joins the line's other replies with ';'.
        if (!reply_.empty()) reply_ += ';';
        reply_ += *waitReply_;
    }
    waitReply_.reset();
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
    // A line that replied nothing adds no empty line to the output.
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
    // Output grows only when a line ends, so the budget is checked between lines, and one long
    // line can pass it.
    while (output_.size() < outputBudget && !OutOfTime()) {
        if (waiting_ && !FinishWait()) return;
        if (!inMessage_) {
            std::optional<ScpiFramer::Message> m = framer_.Next();
            if (!m) return;
            // Messages the framer rejected become errors, and the loop goes on with the next line.
            if (m->tooLong) {
                QueueError(kTooMuchData, "a line is at most 65536 bytes");
                continue;
            }
            if (m->unfinished) {
                QueueError(kBlockDataError, "the block's data did not come");
                continue;
            }
            if (LooksLikeHttp(m->text)) {
                // A browser's request: what it carries (a page's form, its body) must not run.
                foreign_ = true;
                // A new framer throws away every byte buffered after the request.
                framer_ = ScpiFramer();
                return;
            }
            units_ = SplitScpiUnits(m->text);
            nextUnit_ = 0;
            reply_.clear();
            // The path for relative headers starts afresh on each line.
            path_.clear();
            inMessage_ = true;
        }
        RunMessage();
    }
}

// The deadline counts only once a unit has run in this call, so every call with a message waiting
// makes progress.
bool ScpiSession::OutOfTime() const {
    return ranOne_ && until_ && std::chrono::steady_clock::now() >= *until_;
}

void ScpiSession::RunMessage() {
    while (nextUnit_ < units_.size()) {
        if (OutOfTime()) return;  // the rest of the line in the next turn
        // The counter moves before the unit runs, so a return below resumes at the unit after it.
        const std::string text = std::move(units_[nextUnit_]);
        ++nextUnit_;
        ScpiUnit unit;
        if (IsBlankScpiUnit(text)) continue;  // an empty line or a stray separator
        // Once the line's responses pass kMaxReplyBytes, each later unit of that line is skipped
        // with an error instead of run.
        if (reply_.size() > kMaxReplyBytes) {
            QueueError(kTooMuchData, "the line's responses grew too long");
            continue;
        }
        // A faulty unit queues its error, and the rest of the line still runs.
        if (const int error = ParseScpiUnit(text, &unit)) {
            QueueError(error);
            continue;
        }
        RunUnit(unit);
        ranOne_ = true;
        if (waiting_ && !FinishWait()) return;
    }
    EndMessage();
}

bool ScpiSession::RunUnit(const ScpiUnit& unit) {
    std::vector<int> suffixes;
    std::vector<std::string> full;
    const ScpiCommand* row = nullptr;
    // Example: in ":SOUR:FREQ 1;AMPL 2" the first unit leaves path_ = {"SOUR"}, so "AMPL" is tried
    // as SOUR:AMPL first and from the root only if that names no row.
    if (!unit.common && !unit.absolute && !path_.empty()) {
        // A header without a leading colon continues the path of the one before it.
        full = path_;
        full.insert(full.end(), unit.mnemonics.begin(), unit.mnemonics.end());
        row = FindScpiCommand(full, false, unit.query, suffixes);
    }
    if (!row) {
        full = unit.mnemonics;
        row = FindScpiCommand(full, unit.common, unit.query, suffixes);
    }
    if (!row) {
        QueueError(kUndefinedHeader);
        return false;
    }
    // Common commands leave the path alone, so a "*CLS" between two relative units does not break
    // the chain.
    if (!unit.common) path_.assign(full.begin(), full.end() - 1);
    if (static_cast<int>(unit.params.size()) < row->minParams) {
        QueueError(kMissingParameter);
        return false;
    }
    if (static_cast<int>(unit.params.size()) > row->maxParams) {
        QueueError(kParameterNotAllowed);
        return false;
    }
    ScpiCall call(host_, *this, settings_, unit.params, suffixes, reply_, row->numeric);
    // A numeric query with a parameter is answered through ReplyLimit and never reaches the
    // handler.
    if (row->numeric && unit.query && !unit.params.empty())
        call.ReplyLimit(0);  // MIN, MAX or DEF: the limit, not the setting
    else
        row->handler(call);
    // Errors the call reported are queued after it returns, in their order, followed by each
    // message the host holds.
    for (const auto& [code, text] : call.errors()) QueueError(code, text);
    // Where the face would have shown a message box, the client gets it as an error.
    for (std::string m = host_.TakeMessage(); !m.empty(); m = host_.TakeMessage())
        QueueError(kHardwareError, m);
    // True only when the call reported no errors; the host's messages do not count.
    return call.errors().empty();
}
