/*
 * Listens on loopback, gathers each request from its socket, records it and sends one reply. It
 * all runs from socket signals, so a test has to spin the event loop for a request to be served.
 */
#include "support/fake_provider.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace vx::app::testing {

FakeProvider::FakeProvider() : server_(new QTcpServer(this)) {
    // Port 0 lets the system pick a free port, which port() then reports.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection())
            serve(socket);
    });
}

FakeProvider::~FakeProvider() = default;

quint16 FakeProvider::port() const {
    return server_->serverPort();
}

QString FakeProvider::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

void FakeProvider::serve(QTcpSocket* socket) {
    // A request may arrive over several readyRead signals, so its bytes are kept here until the
    // socket is destroyed.
    auto* buffer = new QByteArray;
    connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        FakeRequest request;
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        // Splitting at line feeds leaves a carriage return, which trimmed() removes. "GET /a?b=1
        // HTTP/1.1" gives the method "GET" and the target "/a?b=1".
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Lines without a name before the colon are skipped; of a repeated header the last
            // value stays.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line's bytes: with the head ending at 100 and a length of 20, the
        // request is whole at 124 bytes.
        if (buffer->size() < headEnd + 4 + length) return;
        request.body = buffer->mid(headEnd + 4, length);
        buffer->clear();
        requests_.append(request);

        FakeReply reply;
        // A responder takes precedence, and leaves the scripted replies unused.
        if (responder_) {
            reply = responder_(request);
        } else if (!replies_.isEmpty()) {
            reply = replies_.takeFirst();
        } else {
            reply = FakeReply::json(R"({"error":{"message":"unscripted request"}})", 500);
        }
        // The request is already recorded, but the client gets no bytes and the connection stays
        // open.
        if (reply.mode == FakeReply::Mode::silent) return;
        if (reply.mode == FakeReply::Mode::close) {
            socket->abort();
            return;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
        bool typed = false;
        for (const auto& [name, value] : reply.headers) {
            response += name + ": " + value + "\r\n";
            typed = typed || name.toLower() == "content-type";
        }
        if (!typed) response += "Content-Type: application/json\r\n";
        response +=
            "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(response + reply.body);
        // Closes only after the pending bytes are written.
        socket->disconnectFromHost();
    });
}

}  // namespace vx::app::testing
