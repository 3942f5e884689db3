/*
 * Cuts a client's bytes into newline-ended messages with a state machine kept across calls to
 * Append, so a line, a string or a block may arrive split over any number of reads. Finished
 * messages queue for Next in arrival order, and Finish and Next keep readyBytes_ equal to the
 * queued text so that Buffered needs no sum. Strings and blocks are followed only as far as
 * framing needs; the parser judges their contents.
 */
#include "remote/ScpiFramer.h"

#include <algorithm>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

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
                // The loop's ++i then steps past the run; n is at least one, since this state is
                // only entered with blockRemaining_ above zero.
                i += n - 1;
                if (blockRemaining_ == 0) state_ = State::Normal;
                break;
            }
            // The byte after '#': a digit 1 to 9 is the count of length digits, so "#15hello"
            // reads one length digit, then five data bytes.
            case State::BlockDigits:
                partial_ += c;
                if (c >= '1' && c <= '9') {
                    lengthDigits_ = c - '0';
                    blockRemaining_ = 0;
                    state_ = State::BlockLength;
                } else {
                    // Not a definite-length block (#0, #H1F, ...): the parser judges it.
                    state_ = State::Normal;
                    // A newline still ends the line here; it was appended above and is taken back
                    // off.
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
                    // A length of zero ("#10") has no data, and the line goes on as plain text.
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
            // A newline inside a string ends the line too, since only block data may hold one. A
            // doubled quote closes the string and reopens it at once, so the state comes out the
            // same.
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
        // Checked after every step, so a whole block run appended at once is caught as well; an
        // empty message flagged tooLong takes the line's place in the queue.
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

// Returns early only when no bytes are held and no string or block is open.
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
