#pragma once
// A remote-control client for the tests that talk SCPI over a socket, to a server in the test
// process or in a program it started: it waits with the event loop running, so either serves.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

class ScpiClient {
  public:
    // Connected to the server on this machine's `port` within `ms`.
    bool Connect(quint16 port, int ms = 5000) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return QTest::qWaitFor([&] { return socket.state() == QTcpSocket::ConnectedState; }, ms);
    }

    void Send(const QByteArray& line) { socket.write(line + "\n"); }

    // The next answer without its line end: a line, blanks around it trimmed, or a definite-length
    // block whole (its bytes may hold line ends). Empty when none is complete within `ms`.
    QByteArray Answer(int ms = 5000) {
        size_t length = 0;
        (void)QTest::qWaitFor(
            [&] {
                pending_ += socket.readAll();
                length = Complete();
                return length > 0;
            },
            ms);
        if (length == 0) return {};
        QByteArray answer = pending_.left(static_cast<qsizetype>(length) - 1);
        pending_.remove(0, static_cast<qsizetype>(length));
        return answer.size() >= 2 && answer[0] == '#' && answer[1] >= '1' && answer[1] <= '9'
                   ? answer
                   : answer.trimmed();
    }

    QByteArray Query(const QByteArray& line, int ms = 5000) {
        Send(line);
        return Answer(ms);
    }

    QTcpSocket socket;

  private:
    // The length of the first complete answer in pending_ with its line end, 0 when none is.
    size_t Complete() const {
        if (pending_.size() >= 2 && pending_[0] == '#' && pending_[1] >= '1' &&
            pending_[1] <= '9') {
            const int digits = pending_[1] - '0';
            if (pending_.size() < 2 + digits) return 0;
            const qsizetype end = 2 + digits + pending_.mid(2, digits).toLongLong() + 1;
            return pending_.size() >= end ? static_cast<size_t>(end) : 0;
        }
        const qsizetype newline = pending_.indexOf('\n');
        return newline < 0 ? 0 : static_cast<size_t>(newline + 1);
    }

    QByteArray pending_;
};
