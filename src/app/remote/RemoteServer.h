#pragma once
// The remote-control socket: a TCP server whose clients each get an ScpiSession of their own
// (error queue, header path, waveform settings). Lives on the UI thread; the sockets are Qt's
// non-blocking ones, so a client that reads slowly or says nothing never holds the window or
// another client: its input is left in the kernel while its unsent answers pile up, and its
// commands run only when there is room. Every command runs through `runCommand`, which holds
// the capture back, so commands fall between sweeps. A client that shuts its sending side gets
// the answers to every command it sent before the connection closes. A line that speaks HTTP
// (a web page posting to the port), the first or any later, closes the connection unrun.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTimer;
class RemoteConnection;
class RemoteHost;
class ScpiSession;

class RemoteServer : public QObject {
    Q_OBJECT
  public:
    using CommandRunner = std::function<void(const std::function<void()>&)>;

    // The LXI raw-socket port.
    static constexpr quint16 kDefaultPort = 5025;
    // Clients at once; a newcomer beyond them is told so and closed, and nobody is pushed out.
    static constexpr int kMaxClients = 8;
    // Answers a client may leave unread before its commands wait.
    static constexpr qint64 kMaxUnsentBytes = 8 * 1024 * 1024;
    // How long a block may stop half-way before it is dropped (-160).
    static constexpr int kBlockTimeoutMs = 5000;

    RemoteServer(RemoteHost& host, CommandRunner runCommand, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on address:port (port 0: any free one); false with errorString() when it cannot.
    bool Listen(const QHostAddress& address, quint16 port);
    // Stops listening and closes every client.
    void Close();
    bool Listening() const;
    QHostAddress address() const;
    quint16 port() const;
    QString errorString() const;
    int clientCount() const { return static_cast<int>(clients_.size()); }

    // After a sweep: clients waiting for an operation (*OPC?, *WAI) go on.
    void AfterSweep();
    // A failure outside any command (a sweep aborted, a device lost): every client's queue.
    void QueueErrorForAll(int code, const std::string& info);

  private:
    struct Client;
    void OnNewConnection(qintptr descriptor);
    void Serve(Client* client);
    void ServeTurns(Client* client);
    void PostServe(Client* client);
    void Drop(Client* client);
    Client* Find(RemoteConnection* socket);

    RemoteHost& host_;
    CommandRunner runCommand_;
    QTcpServer* server_;
    std::vector<std::unique_ptr<Client>> clients_;
    bool httpReported_ = false;  // standard error hears of the first HTTP client only
};
