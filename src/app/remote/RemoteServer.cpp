#include "app/remote/RemoteServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "remote/RemoteHost.h"
#include "remote/ScpiSession.h"

namespace {
// Read at most this much at a time: one message's worth, so that the socket keeps the rest and
// TCP holds back a client that sends faster than its commands run.
constexpr qint64 kReadChunk = 64 * 1024;
// Chunks read, and bytes of answers made, in one go before the window gets its turn again.
constexpr int kChunksPerTurn = 8;
constexpr qint64 kAnswerBytesPerTurn = 512 * 1024;
}  // namespace

struct RemoteServer::Client {
    QTcpSocket* socket = nullptr;
    std::unique_ptr<ScpiSession> session;
    QTimer* blockTimer = nullptr;
    qint64 lastActive = 0;
    bool servePosted = false;
};

RemoteServer::RemoteServer(RemoteHost& host, CommandRunner runCommand, QObject* parent)
    : QObject(parent),
      host_(host),
      runCommand_(std::move(runCommand)),
      server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &RemoteServer::OnNewConnection);
}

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

RemoteServer::Client* RemoteServer::Find(QTcpSocket* socket) {
    for (auto& c : clients_)
        if (c->socket == socket) return c.get();
    return nullptr;
}

void RemoteServer::OnNewConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (static_cast<int>(clients_.size()) >= kMaxClients) {
            auto quietest = std::min_element(
                clients_.begin(), clients_.end(),
                [](const auto& a, const auto& b) { return a->lastActive < b->lastActive; });
            Drop(quietest->get());
        }
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->session = std::make_unique<ScpiSession>(host_);
        client->lastActive = ++activity_;
        // Unread input stays in the kernel: a flood waits there, not in our memory.
        socket->setReadBufferSize(kReadChunk);
        client->blockTimer = new QTimer(socket);
        client->blockTimer->setSingleShot(true);
        client->blockTimer->setInterval(kBlockTimeoutMs);
        Client* c = client.get();
        clients_.push_back(std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (Client* found = Find(socket)) Serve(found);
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (Client* found = Find(socket)) PostServe(found);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (Client* found = Find(socket)) Drop(found);
        });
        connect(c->blockTimer, &QTimer::timeout, this, [this, socket] {
            Client* found = Find(socket);
            if (!found || !found->session->InBlock()) return;
            found->session->DropUnfinished();
            Serve(found);
        });
    }
}

void RemoteServer::Drop(Client* client) {
    auto it = std::find_if(clients_.begin(), clients_.end(),
                           [client](const auto& c) { return c.get() == client; });
    if (it == clients_.end()) return;
    std::unique_ptr<Client> owned = std::move(*it);
    clients_.erase(it);
    QTcpSocket* socket = owned->socket;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void RemoteServer::PostServe(Client* client) {
    if (client->servePosted) return;
    client->servePosted = true;
    QPointer<QTcpSocket> socket = client->socket;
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
    QTcpSocket* socket = client->socket;
    ScpiSession& session = *client->session;
    for (int turn = 0; turn < kChunksPerTurn; ++turn) {
        const qint64 unsent = socket->bytesToWrite();
        if (unsent >= kMaxUnsentBytes) return;  // bytesWritten brings it back
        bool read = false;
        // More is read only once what was read has run; the framer bounds a line by itself.
        if (!session.Waiting() && !session.HasWork() && socket->bytesAvailable() > 0) {
            const QByteArray bytes = socket->read(kReadChunk);
            session.Receive(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            client->lastActive = ++activity_;
            read = !bytes.isEmpty();
        }
        const qint64 budget = std::min(kMaxUnsentBytes - unsent, kAnswerBytesPerTurn);
        // A turn of commands is short, so that a client asking for much (pictures, blocks)
        // leaves the window and the other clients their turns.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
        runCommand_([&] { session.Run(static_cast<size_t>(budget), until); });
        const std::string out = session.TakeOutput();
        if (!out.empty()) socket->write(out.data(), static_cast<qint64>(out.size()));
        if (session.InBlock())
            client->blockTimer->start();
        else
            client->blockTimer->stop();
        // The client may have gone while its commands ran (a window closed, the program ends).
        if (!Find(socket)) return;
        if (session.HasWork() && !session.Waiting()) break;  // answers piled up: a turn each
        if (!read) return;
    }
    // More is waiting: the window gets its turn first.
    if ((session.HasWork() && !session.Waiting()) || socket->bytesAvailable() > 0)
        PostServe(client);
}

void RemoteServer::AfterSweep() {
    std::vector<QPointer<QTcpSocket>> sockets;
    for (auto& c : clients_)
        if (c->session->Waiting()) sockets.emplace_back(c->socket);
    for (const QPointer<QTcpSocket>& socket : sockets)
        if (socket)
            if (Client* c = Find(socket)) Serve(c);
}

void RemoteServer::QueueErrorForAll(int code, const std::string& info) {
    for (const auto& client : clients_) client->session->QueueError(code, info);
}
