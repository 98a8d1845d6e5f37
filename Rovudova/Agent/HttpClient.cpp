#include "Agent/HttpClient.h"

#include "Agent/Redaction.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasHeader(const HttpTool::HeaderList &headers, const QByteArray &name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &header) { return sameName(header.first, name); });
}

// The method and body of the request that follows a redirect, as browsers do: a 303, and a
// 301 or 302 after a POST, become a GET without a body; 307 and 308 repeat the request.
void adjustForRedirect(HttpRequest &request, int status)
{
    const bool toGet = (status == 303 && request.method != "HEAD")
        || ((status == 301 || status == 302) && request.method == "POST");
    if (!toGet)
        return;
    request.method = "GET";
    request.body.reset();
    request.headers.removeIf([](const auto &header) {
        return sameName(header.first, "content-type") || sameName(header.first, "content-length");
    });
}

} // namespace

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

QNetworkAccessManager &HttpClient::manager()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_manager->setStrictTransportSecurityEnabled(false);
    }
    return *m_manager;
}

QCoro::Task<Result<HttpResponse>> HttpClient::send(HttpRequest request)
{
    const QUrl origin = request.url;
    for (int redirects = 0;; ++redirects) {
        const bool loopbackName = HttpTool::isLoopbackName(request.url.host(QUrl::FullyEncoded).toLower());
        // Locals, not temporaries inside the co_await: g++ 12 mishandles those.
        const QString address = loopbackName ? QStringLiteral("127.0.0.1") : QString();
        Result<HttpResponse> answer = co_await exchange(request, request.url, address);
        // Nothing listens on the IPv4 loopback address: a server may be there on IPv6 only.
        if (loopbackName && !answer && answer.error().code == QNetworkReply::ConnectionRefusedError) {
            const QString ipv6 = QStringLiteral("::1");
            answer = co_await exchange(request, request.url, ipv6);
        }
        if (!answer || !isRedirect(answer->status) || redirects == maxRedirects)
            co_return answer;

        QByteArray location;
        for (const auto &[name, value] : answer->headers) {
            if (sameName(name, "location"))
                location = value;
        }
        const QUrl next = request.url.resolved(QUrl::fromEncoded(location));
        // Keys go nowhere but where the agent sent them: another host, scheme or port gets
        // the redirect itself as the answer.
        if (location.isEmpty() || !next.isValid() || !HttpTool::sameOrigin(next, origin) || !next.userInfo().isEmpty())
            co_return answer;
        adjustForRedirect(request, answer->status);
        request.url = next;
    }
}

QCoro::Task<Result<HttpResponse>> HttpClient::exchange(const HttpRequest &request, QUrl url, QString address)
{
    QNetworkRequest outgoing;
    if (!address.isEmpty()) {
        // The connection goes to the address; the server and its certificate still see the
        // name that was asked for.
        if (!hasHeader(request.headers, "host")) {
            const int port = url.port();
            outgoing.setRawHeader("Host", url.host(QUrl::FullyEncoded).toLatin1()
                                              + (port >= 0 ? ':' + QByteArray::number(port) : QByteArray()));
        }
        outgoing.setPeerVerifyName(url.host(QUrl::FullyEncoded));
        // HTTP/2 would name the address instead of the host.
        outgoing.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        url.setHost(address);
    }
    outgoing.setUrl(url);
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    outgoing.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    outgoing.setTransferTimeout(int(std::chrono::milliseconds(transferTimeout).count()));
    if (m_ssl)
        outgoing.setSslConfiguration(*m_ssl);
    for (const auto &[name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    if (!hasHeader(request.headers, "user-agent"))
        outgoing.setRawHeader("User-Agent", QByteArray(HttpTool::defaultUserAgent.data(), HttpTool::defaultUserAgent.size()));

    QByteArray body;
    bool cut = false;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        request.body ? manager().sendCustomRequest(outgoing, request.method, *request.body)
                     : manager().sendCustomRequest(outgoing, request.method),
        [](QNetworkReply *finished) { finished->deleteLater(); });
    const auto take = [&] {
        if (cut)
            return;
        body += reply->read(maxBodyBytes - body.size());
        if (body.size() >= maxBodyBytes && reply->bytesAvailable() > 0) {
            cut = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
    co_await reply.get();
    take();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() && reply->error() != QNetworkReply::NoError)
        co_return Result<HttpResponse>::failure(reply->errorString(), QString(), reply->error());
    HttpResponse response;
    response.status = status.toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    // A body cut at the size limit may end inside a character: that piece goes, so a text
    // stays valid UTF-8.
    if (cut)
        body.truncate(Redaction::wholeCharacterPrefix(body, body.size()));
    response.body = std::move(body);
    response.bodyCut = cut;
    co_return response;
}
