#pragma once
// One remote client's TCP connection over its native socket. Qt's own socket closes the whole
// connection when the client shuts only its sending side, which loses the answers to commands
// sent just before (`printf ... | nc -N`); this one keeps sending until every answer is out.
// Lives on the UI thread; the socket is non-blocking and watched by socket notifiers.

#include <QByteArray>
#include <QObject>
#include <QtGlobal>

class QSocketNotifier;

class RemoteConnection : public QObject {
    Q_OBJECT
  public:
    // Takes over an accepted socket; `readLimit` bounds what is held unread, so that a client
    // sending faster than its commands run waits in the kernel, held back by TCP.
    RemoteConnection(qintptr descriptor, qint64 readLimit, QObject* parent = nullptr);
    ~RemoteConnection() override;

    // Up to `max` bytes of what the client sent.
    QByteArray Read(qint64 max);
    qint64 BytesAvailable() const { return inbox_.size(); }
    // The client has shut its sending side and every byte it sent has been read.
    bool InputEnded() const { return eof_ && inbox_.isEmpty(); }

    void Write(const char* data, qint64 size);
    qint64 BytesToWrite() const { return outbox_.size() - sent_; }
    // Closes once every byte written has gone; closed() follows.
    void CloseWhenSent();
    // Closes now, unsent bytes and all.
    void Abort();
    bool Open() const { return fd_ >= 0; }

  signals:
    void readyRead();
    void bytesWritten();
    // The connection is over: closed by us, or lost (the client went).
    void closed();

  private:
    void OnReadable();
    void OnWritable();
    void Flush();
    void Shut();

    qintptr fd_;
    qint64 readLimit_;
    QSocketNotifier* reader_;
    QSocketNotifier* writer_;
    QByteArray inbox_;
    QByteArray outbox_;
    qint64 sent_ = 0;  // bytes at the front of outbox_ already sent
    bool eof_ = false;
    bool closing_ = false;
};
