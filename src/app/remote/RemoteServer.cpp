#include "app/remote/RemoteServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/remote/RemoteConnection.h"
#include "remote/RemoteHost.h"
#include "remote/ScpiSession.h"

namespace {
// Read at most this much at a time: one message's worth, so that the socket keeps the rest and
// TCP holds back a client that sends faster than its commands run.
constexpr qint64 kReadChunk = 64 * 1024;
// Chunks read, and bytes of answers made, in one go before the window gets its turn again.
constexpr int kChunksPerTurn = 8;
constexpr qint64 kAnswerBytesPerTurn = 512 * 1024;

// Hands each accepted socket over as it is; the connections are ours, not QTcpSocket's.
class Listener : public QTcpServer {
  public:
    Listener(std::function<void(qintptr)> accepted, QObject* parent)
        : QTcpServer(parent), accepted_(std::move(accepted)) {}

  protected:
    void incomingConnection(qintptr descriptor) override { accepted_(descriptor); }

  private:
    std::function<void(qintptr)> accepted_;
};
}  // namespace

struct RemoteServer::Client {
    RemoteConnection* socket = nullptr;
    std::unique_ptr<ScpiSession> session;
    QTimer* blockTimer = nullptr;
    bool servePosted = false;
    bool closing = false;  // its input ended and every command ran: the answers are going out
};

RemoteServer::RemoteServer(RemoteHost& host, CommandRunner runCommand, QObject* parent)
    : QObject(parent),
      host_(host),
      runCommand_(std::move(runCommand)),
      server_(new Listener([this](qintptr descriptor) { OnNewConnection(descriptor); }, this)) {}

RemoteServer::~RemoteServer() {
    Close();
}

bool RemoteServer::Listen(const QHostAddress& address, quint16 port) {
    if (server_->isListening()) server_->close();
    return server_->listen(address, port);
}

void RemoteServer::Close() {
    server_->close();
    while (!clients_.empty()) Drop(clients_.back().get());
}

bool RemoteServer::Listening() const {
    return server_->isListening();
}

QHostAddress RemoteServer::address() const {
    return server_->serverAddress();
}

quint16 RemoteServer::port() const {
    return server_->serverPort();
}

QString RemoteServer::errorString() const {
    return server_->errorString();
}

RemoteServer::Client* RemoteServer::Find(RemoteConnection* socket) {
    for (auto& c : clients_)
        if (c->socket == socket) return c.get();
    return nullptr;
}

void RemoteServer::OnNewConnection(qintptr descriptor) {
    // Unread input stays in the kernel: a flood waits there, not in our memory.
    auto* socket = new RemoteConnection(descriptor, kReadChunk, this);
    if (static_cast<int>(clients_.size()) >= kMaxClients) {
        // Nobody is pushed out: a quiet client may be waiting for a sweep.
        const QByteArray refusal = QString(
                                       "QM-7104 refused the connection: %1 clients are "
                                       "connected, the most it serves at once\n")
                                       .arg(kMaxClients)
                                       .toUtf8();
        socket->Write(refusal.constData(), refusal.size());
        connect(socket, &RemoteConnection::closed, socket, &QObject::deleteLater);
        socket->CloseWhenSent();
        return;
    }
    auto client = std::make_unique<Client>();
    client->socket = socket;
    client->session = std::make_unique<ScpiSession>(host_);
    client->blockTimer = new QTimer(socket);
    client->blockTimer->setSingleShot(true);
    client->blockTimer->setInterval(kBlockTimeoutMs);
    Client* c = client.get();
    clients_.push_back(std::move(client));
    connect(socket, &RemoteConnection::readyRead, this, [this, socket] {
        if (Client* found = Find(socket)) Serve(found);
    });
    connect(socket, &RemoteConnection::bytesWritten, this, [this, socket] {
        if (Client* found = Find(socket)) PostServe(found);
    });
    connect(socket, &RemoteConnection::closed, this, [this, socket] {
        if (Client* found = Find(socket)) Drop(found);
    });
    connect(c->blockTimer, &QTimer::timeout, this, [this, socket] {
        Client* found = Find(socket);
        if (!found || !found->session->InBlock()) return;
        found->session->DropUnfinished();
        Serve(found);
    });
}

void RemoteServer::Drop(Client* client) {
    auto it = std::find_if(clients_.begin(), clients_.end(),
                           [client](const auto& c) { return c.get() == client; });
    if (it == clients_.end()) return;
    std::unique_ptr<Client> owned = std::move(*it);
    clients_.erase(it);
    RemoteConnection* socket = owned->socket;
    socket->disconnect(this);
    socket->Abort();
    socket->deleteLater();
}

void RemoteServer::PostServe(Client* client) {
    if (client->servePosted) return;
    client->servePosted = true;
    QPointer<RemoteConnection> socket = client->socket;
    QMetaObject::invokeMethod(
        this,
        [this, socket] {
            if (!socket) return;
            if (Client* found = Find(socket)) {
                found->servePosted = false;
                Serve(found);
            }
        },
        Qt::QueuedConnection);
}

void RemoteServer::Serve(Client* client) {
    if (client->closing) return;
    RemoteConnection* socket = client->socket;
    ServeTurns(client);
    client = Find(socket);
    if (!client) return;
    if (client->session->Foreign()) {
        // A browser's request, perhaps sent by a web page: the lines before it ran (a client
        // that spoke SCPI first), it and the rest do not, and the face shows nothing.
        if (!httpReported_)
            std::fprintf(stderr,
                         "qm7104: closed a remote-control connection that spoke HTTP (a web page "
                         "may have tried to drive the instrument); later ones are closed "
                         "silently\n");
        httpReported_ = true;
        client->closing = true;
        socket->CloseWhenSent();
        return;
    }
    if (client->session->Waiting()) return;
    // The client has said all it will: once every command of it has run, its answers go out
    // and the connection closes.
    if (socket->InputEnded() && !client->session->HasWork()) {
        client->closing = true;
        socket->CloseWhenSent();
        return;
    }
    // What came while it waited is read now; no new bytes will come to say so.
    if (socket->BytesAvailable() > 0 && socket->BytesToWrite() < kMaxUnsentBytes) PostServe(client);
}

void RemoteServer::ServeTurns(Client* client) {
    RemoteConnection* socket = client->socket;
    ScpiSession& session = *client->session;
    for (int turn = 0; turn < kChunksPerTurn; ++turn) {
        const qint64 unsent = socket->BytesToWrite();
        if (unsent >= kMaxUnsentBytes) return;  // bytesWritten brings it back
        bool read = false;
        // More is read only once what was read has run; the framer bounds a line by itself.
        if (!session.Waiting() && !session.HasWork() && socket->BytesAvailable() > 0) {
            const QByteArray bytes = socket->Read(kReadChunk);
            session.Receive(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            read = !bytes.isEmpty();
        }
        const qint64 budget = std::min(kMaxUnsentBytes - unsent, kAnswerBytesPerTurn);
        // A turn of commands is short, so that a client asking for much (pictures, blocks)
        // leaves the window and the other clients their turns.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
        runCommand_([&] { session.Run(static_cast<size_t>(budget), until); });
        const std::string out = session.TakeOutput();
        if (!out.empty()) socket->Write(out.data(), static_cast<qint64>(out.size()));
        if (session.InBlock())
            client->blockTimer->start();
        else
            client->blockTimer->stop();
        // The client may have gone while its commands ran (a window closed, the program ends).
        if (!Find(socket) || session.Foreign()) return;
        if (session.HasWork() && !session.Waiting()) break;  // answers piled up: a turn each
        if (!read) return;
    }
    // More is waiting: the window gets its turn first.
    if ((session.HasWork() && !session.Waiting()) || socket->BytesAvailable() > 0)
        PostServe(client);
}

void RemoteServer::AfterSweep() {
    std::vector<QPointer<RemoteConnection>> sockets;
    for (auto& c : clients_)
        if (c->session->Waiting()) sockets.emplace_back(c->socket);
    for (const QPointer<RemoteConnection>& socket : sockets)
        if (socket)
            if (Client* c = Find(socket)) Serve(c);
}

void RemoteServer::QueueErrorForAll(int code, const std::string& info) {
    for (auto& c : clients_) c->session->QueueError(code, info);
}
