#pragma once
// The framing of a client's byte stream into program messages (lines). Plain C++, no sockets.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// Cuts a byte stream into newline-terminated program messages. A newline inside an IEEE 488.2
// definite-length block is data; nowhere else is. A message growing past kMaxMessageBytes is
// thrown away up to its newline and reported in its place.
class ScpiFramer {
  public:
    static constexpr size_t kMaxMessageBytes = 64 * 1024;

    struct Message {
        std::string text;         // without the newline (and a carriage return before it)
        bool tooLong = false;     // the message overflowed and was dropped
        bool unfinished = false;  // dropped by DropUnfinished() in the middle of a block
    };

    void Append(std::string_view bytes);
    std::optional<Message> Next();
    bool HasMessage() const { return !ready_.empty(); }
    // Whether the bytes after the last message stop inside a block.
    bool InBlock() const { return state_ == State::BlockLength || state_ == State::BlockData; }
    // Drops the bytes after the last message, as a message marked unfinished when there were any
    // (a block whose data never came).
    void DropUnfinished();
    // Bytes held: the message being received plus those waiting to run.
    size_t Buffered() const { return partial_.size() + readyBytes_; }

  private:
    enum class State { Normal, String, BlockDigits, BlockLength, BlockData, Discard };
    void Finish(Message m);

    std::string partial_;
    std::deque<Message> ready_;
    size_t readyBytes_ = 0;
    State state_ = State::Normal;
    char quote_ = 0;
    int lengthDigits_ = 0;
    size_t blockRemaining_ = 0;
};
