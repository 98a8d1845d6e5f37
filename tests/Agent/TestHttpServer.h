#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

using HeaderPairs = QList<std::pair<QByteArray, QByteArray>>;

// One request as the server read it off the wire.
struct ReceivedRequest {
    QByteArray method;
    QByteArray target;
    HeaderPairs headers;
    QByteArray body;

    // The value of the first header of that name (ignoring case); empty when there is none.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    bool hasHeader(const QByteArray &name) const
    {
        return std::any_of(headers.begin(), headers.end(),
                           [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    }
    // The whole request as text: what an echoing server sends back.
    QByteArray raw() const
    {
        QByteArray text = method + ' ' + target + '\n';
        for (const auto &[key, value] : headers)
            text += key + ": " + value + '\n';
        return text + '\n' + body;
    }
};

struct CannedResponse {
    int status = 200;
    HeaderPairs headers;
    QByteArray body;
};

// A small HTTP/1.1 server on the loopback address, plain or over TLS, for the tests of the
// http tool: it keeps every request it read and answers each with what `handler` returns (by
// default it echoes the request), then closes the connection.
class TestHttpServer {
public:
    std::function<CannedResponse(const ReceivedRequest &)> handler = [](const ReceivedRequest &request) {
        return CannedResponse{200, {{"Content-Type", "text/plain"}}, request.raw()};
    };
    QList<ReceivedRequest> requests;

    explicit TestHttpServer(std::optional<QSslConfiguration> tls = std::nullopt,
                            const QHostAddress &address = QHostAddress::LocalHost)
    {
        if (tls) {
            auto secure = std::make_unique<QSslServer>();
            secure->setSslConfiguration(*tls);
            m_server = std::move(secure);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
        m_listening = m_server->listen(address);
    }

    bool isListening() const { return m_listening; }
    quint16 port() const { return m_server->serverPort(); }

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            ReceivedRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
            }
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            buffer->clear();
            requests.append(request);
            const CannedResponse response = handler(request);
            QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
            for (const auto &[key, value] : response.headers)
                bytes += key + ": " + value + "\r\n";
            bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
            socket->write(bytes + response.body);
            socket->disconnectFromHost();
        });
    }

    std::unique_ptr<QTcpServer> m_server;
    bool m_listening = false;
};

// The TLS settings of a server that shows its certificate and key.
inline QSslConfiguration serverTls(const QSslCertificate &certificate, const QSslKey &key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}
