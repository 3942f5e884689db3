#pragma once
// One remote client: cuts its bytes into program messages, parses each into commands, runs them
// through the command tree, and keeps the client's error queue, current header path and
// responses. Plain C++ with no sockets: the app feeds it bytes and sends what it answers.
// Used on the UI thread only, between sweeps.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/ScpiCall.h"
#include "remote/ScpiFramer.h"
#include "remote/ScpiHeader.h"

class RemoteHost;
struct ScpiUnit;

class ScpiSession {
  public:
    static constexpr size_t kErrorQueueSize = 32;

    explicit ScpiSession(RemoteHost& host) : host_(host) {}

    // Bytes from the client; nothing runs until Run(). Nothing more is taken once the client
    // has shown that it speaks HTTP.
    void Receive(std::string_view bytes) {
        if (!foreign_) framer_.Append(bytes);
    }
    // Runs the waiting messages until one waits for an operation (*WAI, *OPC?), the responses
    // not yet taken reach `outputBudget` bytes, or (after at least one command) `until` has
    // passed. Call again after a sweep (to finish a wait), once the output has been sent, and
    // while HasWork().
    void Run(size_t outputBudget = SIZE_MAX,
             std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);
    // A block that never ended: dropped with -160, so the client is heard again.
    void DropUnfinished();

    // Responses for the client, each program message's ending in a newline.
    std::string TakeOutput();
    bool Waiting() const { return waiting_; }
    // A line looked like HTTP (a request line, or a header such as "Host:" on any line): a web
    // page may be posting to the port. Neither that line nor any after it runs; the app closes
    // the connection.
    bool Foreign() const { return foreign_; }
    // Whether Run() has messages left to run (received, or one it stopped in the middle of).
    bool HasWork() const { return inMessage_ || framer_.HasMessage(); }
    // Bytes received and not yet run; the app stops reading from the client while it is large.
    size_t Buffered() const { return framer_.Buffered(); }
    bool InBlock() const { return framer_.InBlock(); }

    // Queues "<code>,\"<standard text>\"" or, with info, "<code>,\"<standard text>; <info>\"".
    void QueueError(int code, std::string_view info = {});
    // "0,\"No error\"" or the oldest error, which leaves the queue.
    std::string NextError();
    size_t ErrorCount() const { return errors_.size(); }
    // IEEE 488.2 status reporting. The standard event status register's bits.
    enum EventBit : int {
        kOperationComplete = 1,
        kQueryError = 4,
        kDeviceError = 8,
        kExecutionError = 16,
        kCommandError = 32,
    };
    // The status byte's bits: the error queue holds an entry, a response waits to be read, the
    // event register has an enabled bit set, and the summary of the enabled ones.
    enum StatusBit : int {
        kErrorQueueBit = 4,
        kMessageAvailable = 16,
        kEventSummary = 32,
        kMasterSummary = 64,
    };
    // *CLS: the error queue and the event status register are cleared, and an *OPC waiting is
    // forgotten. The enables stay.
    void ClearStatus();
    // *ESR?: the event status register, read and cleared.
    int TakeEventStatus();
    // *ESE and *SRE (0 to 255; *SRE's bit 6 is not kept); their queries.
    void SetEventEnable(int mask) { eventEnable_ = mask & 255; }
    int EventEnable() const { return eventEnable_; }
    void SetServiceEnable(int mask) { serviceEnable_ = mask & 255 & ~kMasterSummary; }
    int ServiceEnable() const { return serviceEnable_; }
    // *STB?: the status byte, the register left as it is.
    int StatusByte();
    // *OPC: the operation-complete bit is set once no operation is under way; the session goes
    // on meanwhile.
    void ArmOperationComplete();
    // *OPC? and *WAI: the rest of the line (and the lines after it) wait until no operation
    // is under way; then `reply` (if any) is answered.
    void WaitForOperations(std::optional<std::string> reply);

    ScpiClientSettings& settings() { return settings_; }

    // The most one line's responses may hold; the queries after that are answered with -223.
    static constexpr size_t kMaxReplyBytes = 8 * 1024 * 1024;

  private:
    void RunMessage();
    bool OutOfTime() const;
    bool RunUnit(const ScpiUnit& unit);
    bool FinishWait();
    void EndMessage();

    RemoteHost& host_;
    ScpiFramer framer_;
    ScpiClientSettings settings_;
    std::deque<std::pair<int, std::string>> errors_;
    // Sets the operation-complete bit of an *OPC whose operations have ended.
    void SettleOperationComplete();

    int eventStatus_ = 0;
    int eventEnable_ = 0;
    int serviceEnable_ = 0;
    bool opcArmed_ = false;
    std::string output_;
    // The message being run: its units, the next to run, and the responses so far.
    std::vector<std::string> units_;
    size_t nextUnit_ = 0;
    std::string reply_;
    bool inMessage_ = false;
    // The header path that a header without a leading colon continues from.
    std::vector<std::string> path_;
    bool waiting_ = false;
    std::optional<std::chrono::steady_clock::time_point> until_;
    bool ranOne_ = false;
    std::optional<std::string> waitReply_;
    bool foreign_ = false;
};
