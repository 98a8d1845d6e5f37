#pragma once

#include "Agent/HttpTool.h"
#include "Support/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// One request of the http tool, with every placeholder already filled in.
struct HttpRequest {
    QUrl url;
    QByteArray method;
    // In order; a name set again (ignoring case) replaces the earlier value.
    HttpTool::HeaderList headers;
    std::optional<QByteArray> body;
};

// What the server answered.
struct HttpResponse {
    int status = 0;
    HttpTool::HeaderList headers;
    QByteArray body;
    // The body went on past maxBodyBytes and was cut there.
    bool bodyCut = false;
};

// The http tool's connection to the web: one QNetworkAccessManager for all its requests,
// made on first use, that keeps nothing from one request to the next (no cookies, no cache,
// no credentials).
//
// A redirect is followed only when it stays on the same scheme, host and port; any other
// redirect is the answer. "localhost" and the names under it are this computer's loopback
// address (127.0.0.1, else ::1 when nothing listens there) and are never looked up. A
// transfer that makes no progress for 60 s fails; a body is kept up to maxBodyBytes.
//
// Main thread only.
class HttpClient {
public:
    static constexpr std::chrono::seconds transferTimeout{60};
    // As browsers do; the last redirect is the answer after that.
    static constexpr int maxRedirects = 20;
    // Far more than the tool ever shows (it cuts at 200 KiB), far less than the memory it
    // would take to keep whatever a server cares to send.
    static constexpr qsizetype maxBodyBytes = 8 * 1024 * 1024;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // The TLS settings of every request instead of the system's. Only tests set them, to trust
    // the authority of their own servers; nothing the application reads at run time reaches
    // here.
    void setSslConfiguration(const QSslConfiguration &configuration) { m_ssl = configuration; }

    // Sends the request and waits for the answer. An error (with the transport's own
    // description) only when no HTTP answer came.
    QCoro::Task<Result<HttpResponse>> send(HttpRequest request);

private:
    QNetworkAccessManager &manager();
    // One exchange with the server at `url`, which a localhost name reaches at `address`.
    QCoro::Task<Result<HttpResponse>> exchange(const HttpRequest &request, QUrl url, QString address);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::optional<QSslConfiguration> m_ssl;
};
