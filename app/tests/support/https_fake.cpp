#include "support/https_fake.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace vx::app::testing {
namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

}  // namespace

HttpsFake::HttpsFake() {
    if (!folder_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString certPath = folder_.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = folder_.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // The address is given as a subjectAltName because clients match an IP host against that
    // entry. -nodes leaves the key without a passphrase, so it can be read below.
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished() is also false when openssl could not be started, in which case the error
    // output is empty.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        error_ =
            QStringLiteral("openssl req failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return;
    }
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("certificate files missing");
        return;
    }
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        error_ = QStringLiteral("certificate or key unreadable");
        return;
    }

    // Trusted by this process's clients from now on; no other process sees it.
    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    client.addCaCertificate(certificate);
    // defaultConfiguration() returned a copy, so the added certificate counts only once it is set
    // back.
    QSslConfiguration::setDefaultConfiguration(client);

    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(certificate);
    serverConfig.setPrivateKey(key);
    // The server asks its clients for no certificate.
    serverConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_ = new QSslServer(this);
    server_->setSslConfiguration(serverConfig);
    // This signal comes once a connection is in the pending queue, after the TLS handshake;
    // newConnection can come before that.
    connect(server_, &QSslServer::pendingConnectionAvailable, this, &HttpsFake::accept);
    if (!server_->listen(QHostAddress::LocalHost, 0)) error_ = server_->errorString();
}

HttpsFake::~HttpsFake() = default;

QString HttpsFake::base() const {
    // The port is 0 when the setup failed, so error() should be looked at first.
    return QStringLiteral("https://127.0.0.1:") + QString::number(server_ ? server_->serverPort() : 0);
}

void HttpsFake::route(const QByteArray& path, const Response& response) {
    // The key is compared with the whole request target, query included: "/a?x=1" needs its own
    // route besides "/a". Routing a path again replaces its answer.
    routes_.insert(path, response);
}

void HttpsFake::accept() {
    while (server_->hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(server_->nextPendingConnection());
        if (!socket) continue;
        socket->setParent(this);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { serve(socket); });
        // Bytes that arrived before the connect above may bring no further signal, so they are
        // served now.
        if (socket->bytesAvailable() > 0) serve(socket);
    }
}

void HttpsFake::serve(QSslSocket* socket) {
    // Requests on one connection are answered in turn, each once its head is
    // whole; a held or silent answer ends what the connection serves.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // Checked on each round because answer() may set it; requests still in the buffer are then
    // neither recorded nor answered.
    while (!socket->property("done").toBool()) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) break;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // Just the head is removed, as requests are taken to have no body.
        buffer.remove(0, end + 4);
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) {
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
            }
        }
        requests_.append(request);
        answer(socket, routes_.value(request.path, Response{404, "not here"}));
    }
    // Keeps an unfinished head for the next readyRead.
    socket->setProperty("buffer", buffer);
}

void HttpsFake::answer(QSslSocket* socket, const Response& response) {
    if (response.silent) {
        socket->setProperty("done", true);
        return;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    for (const auto& header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    // A declared length wins over the real one: a 10-byte body declared as 100 leaves the client
    // waiting for 90 more.
    if (response.sendLength) {
        head +=
            "Content-Length: " + QByteArray::number(response.declaredLength.value_or(response.body.size())) +
            "\r\n";
    }
    // Zero holds too, sending the head alone. With holdAfter 4 and a 10-byte body, the head still
    // says 10 unless told otherwise, and 4 bytes follow.
    const bool held = response.holdAfter >= 0;
    const bool closes = !held && !response.sendLength;  // the end of the body is the end of the connection
    head += closes ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (held || closes) socket->setProperty("done", true);
    // Holds its own copy of the bytes, since it may run after this method has returned.
    const auto send = [socket, closes,
                       whole = head + (held ? response.body.left(response.holdAfter) : response.body)] {
        socket->write(whole);
        if (closes) {
            socket->flush();
            socket->disconnectFromHost();
        }
    };
    if (response.interim.isEmpty()) return send();
    socket->write(response.interim);
    // With the socket as context, the delayed answer is dropped if the socket is destroyed first.
    QTimer::singleShot(response.interimMs, socket, send);
}

}  // namespace vx::app::testing
