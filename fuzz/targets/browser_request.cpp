// The browser bridge's request parser over whatever a local program sends: it never reads
// past what it was given, a request it returns carries exactly the body its length announces,
// a request is never cut short of that length, and none is taken whose header block holds a
// CR or an LF that ends no line (a value must never start a header of its own).

#include "FuzzSupport.h"
#include "Watchers/BrowserHttp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const auto headers = BrowserHttp::parseHeaders(bytes);
    const std::optional<HTTPRequest> request = BrowserHttp::parseRequest(bytes);
    if (!request)
        return 0;
    Fuzz::check(headers.has_value(), "a request without a header block");
    Fuzz::check(!BrowserHttp::hasBareLineBreak(bytes), "a request with a bare CR or LF in its header block");
    Fuzz::check(request->headers == *headers, "two readings of one header block differ");
    Fuzz::check(!request->method.isEmpty() && !request->path.isEmpty(), "a request without method or path");
    const auto length = request->headers.constFind(QStringLiteral("content-length"));
    const qint64 expected = BrowserHttp::contentLength(
        length == request->headers.cend() ? std::nullopt : std::optional<QString>(*length));
    Fuzz::check(expected <= BrowserHttp::maxContentLength, "an oversized body was accepted");
    Fuzz::check(request->body.size() == expected, "the body is not the announced length");
    Fuzz::check(bytes.contains(request->body), "the body is not taken from the bytes");
    BrowserHttp::reply(200, BrowserHttp::bodyObject(request->body), request->headers.value(QStringLiteral("origin")));
    return 0;
}
