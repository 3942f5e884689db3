#include "app/remote/RemoteConnection.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

#ifdef _WIN32
constexpr int kShutWrite = SD_SEND;
constexpr int kNoSignal = 0;
bool Interrupted() {
    return false;
}
bool WouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
void MakeNonBlocking(qintptr fd) {
    u_long on = 1;
    ioctlsocket(static_cast<SOCKET>(fd), FIONBIO, &on);
}
void CloseSocket(qintptr fd) {
    closesocket(static_cast<SOCKET>(fd));
}
#else
constexpr int kShutWrite = SHUT_WR;
#ifdef MSG_NOSIGNAL
constexpr int kNoSignal = MSG_NOSIGNAL;  // a client gone is an error, not SIGPIPE
#else
constexpr int kNoSignal = 0;
#endif
bool Interrupted() {
    return errno == EINTR;
}
bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}
void MakeNonBlocking(qintptr fd) {
    const int fd32 = static_cast<int>(fd);
    fcntl(fd32, F_SETFL, fcntl(fd32, F_GETFL) | O_NONBLOCK);
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    setsockopt(fd32, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}
void CloseSocket(qintptr fd) {
    ::close(static_cast<int>(fd));
}
#endif

// After our last byte, how long the client's leftover input is read and thrown away before the
// socket closes: closing with unread input would reset the connection and could take our last
// answer (or the refusal) with it.
constexpr int kLingerMs = 2000;

}  // namespace

RemoteConnection::RemoteConnection(qintptr descriptor, qint64 readLimit, QObject* parent)
    : QObject(parent),
      fd_(descriptor),
      readLimit_(readLimit),
      reader_(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      writer_(new QSocketNotifier(descriptor, QSocketNotifier::Write, this)) {
    MakeNonBlocking(fd_);
    writer_->setEnabled(false);
    connect(reader_, &QSocketNotifier::activated, this, &RemoteConnection::OnReadable);
    connect(writer_, &QSocketNotifier::activated, this, &RemoteConnection::OnWritable);
}

RemoteConnection::~RemoteConnection() {
    if (fd_ >= 0) CloseSocket(fd_);
}

void RemoteConnection::OnReadable() {
    char chunk[16384];
    // Lingering after our last byte: the client's input goes unread.
    const bool discard = closing_ && sent_ == outbox_.size();
    while (fd_ >= 0 && (discard || inbox_.size() < readLimit_)) {
        const qint64 room = discard ? qint64(sizeof chunk)
                                    : std::min<qint64>(sizeof chunk, readLimit_ - inbox_.size());
        const auto n = ::recv(fd_, chunk, static_cast<int>(room), 0);
        if (n > 0) {
            if (!discard) inbox_.append(chunk, n);
            continue;
        }
        if (n < 0 && Interrupted()) continue;
        if (n < 0 && WouldBlock()) break;
        // The end of the client's input (0), or a connection that broke.
        reader_->setEnabled(false);
        if (n < 0 || discard) {
            Shut();
            return;
        }
        eof_ = true;
        break;
    }
    if (fd_ >= 0 && !discard && inbox_.size() >= readLimit_) reader_->setEnabled(false);
    if (!discard) emit readyRead();
}

QByteArray RemoteConnection::Read(qint64 max) {
    const QByteArray bytes = inbox_.left(max);
    inbox_.remove(0, bytes.size());
    if (fd_ >= 0 && !eof_ && !closing_ && inbox_.size() < readLimit_) reader_->setEnabled(true);
    return bytes;
}

void RemoteConnection::Write(const char* data, qint64 size) {
    if (fd_ < 0 || closing_ || size <= 0) return;
    // What was sent goes from the front only now and then, not on every partial send.
    if (sent_ > 0 && sent_ == outbox_.size()) {
        outbox_.clear();
        sent_ = 0;
    } else if (sent_ > (1 << 20) && sent_ * 2 > outbox_.size()) {
        outbox_.remove(0, sent_);
        sent_ = 0;
    }
    outbox_.append(data, size);
    Flush();
}

void RemoteConnection::OnWritable() {
    const qint64 before = sent_;
    Flush();
    if (sent_ != before) emit bytesWritten();
}

void RemoteConnection::Flush() {
    while (fd_ >= 0 && sent_ < outbox_.size()) {
        const auto n =
            ::send(fd_, outbox_.constData() + sent_,
                   static_cast<int>(std::min<qint64>(outbox_.size() - sent_, 1 << 20)), kNoSignal);
        if (n > 0) {
            sent_ += n;
            continue;
        }
        if (n < 0 && Interrupted()) continue;
        if (n < 0 && WouldBlock()) {
            writer_->setEnabled(true);
            return;
        }
        Shut();  // the client went
        return;
    }
    if (fd_ < 0) return;
    writer_->setEnabled(false);
    if (closing_) {
        // Everything is out: the end of our side, then the client's leftovers are drained.
        ::shutdown(fd_, kShutWrite);
        reader_->setEnabled(true);
        QTimer::singleShot(kLingerMs, this, [this] { Shut(); });
    }
}

void RemoteConnection::CloseWhenSent() {
    if (fd_ < 0 || closing_) return;
    closing_ = true;
    reader_->setEnabled(false);
    inbox_.clear();
    Flush();
}

void RemoteConnection::Abort() {
    if (fd_ < 0) return;
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    CloseSocket(fd_);
    fd_ = -1;
}

void RemoteConnection::Shut() {
    if (fd_ < 0) return;
    Abort();
    emit closed();
}
