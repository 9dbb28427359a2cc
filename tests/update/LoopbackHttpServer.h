#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>

// A minimal HTTP/1.1 server on the loopback address: each path gets a responder
// that writes raw bytes to the connection, so tests control exactly what the
// client sees (status lines, headers, stalls, slow trickles).
class LoopbackHttpServer : public QObject {
public:
  using Responder = std::function<void(QTcpSocket *)>;

  LoopbackHttpServer() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::acceptAll);
  }

  bool isListening() const { return m_server.isListening(); }
  QUrl url(const QString &path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
  }
  void route(const QByteArray &path, Responder responder) { m_routes[path] = std::move(responder); }

  static QByteArray response(int status, const QByteArray &body,
                             const QByteArray &extraHeaders = {}) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nConnection: close\r\n" +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" +
           body;
  }

  // Writes the raw bytes after a delay, then closes the connection.
  static Responder answer(const QByteArray &raw, int delayMs = 0) {
    return [raw, delayMs](QTcpSocket *socket) {
      QTimer::singleShot(delayMs, socket, [socket, raw] {
        socket->write(raw);
        socket->disconnectFromHost();
      });
    };
  }
  // Reads the request and never answers.
  static Responder stall() {
    return [](QTcpSocket *) {};
  }
  // Writes the head, then one more byte per interval for as long as the client listens.
  static Responder trickle(const QByteArray &head, int intervalMs) {
    return [head, intervalMs](QTcpSocket *socket) {
      socket->write(head);
      auto *timer = new QTimer(socket);
      connect(timer, &QTimer::timeout, socket, [socket] { socket->write("."); });
      timer->start(intervalMs);
    };
  }

private:
  void acceptAll() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serveWhenComplete(socket); });
    }
  }

  void serveWhenComplete(QTcpSocket *socket) {
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("served").toBool()) {
      return;
    }
    socket->setProperty("served", true);
    const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
    const Responder responder = m_routes.value(path, answer(response(404, "not found")));
    responder(socket);
  }

  QTcpServer m_server;
  QHash<QByteArray, Responder> m_routes;
};
