// The browser relay's two translations over any bytes: a message from the browser becomes
// either no request or one POST whose head is whole lines of its own, with the message
// untouched as its body and its length announced; whatever the application's socket sends
// back becomes a JSON object with a whole "status", which is all the browser accepts.

#include "BrowserRelay.h"
#include "Json.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

void checkRequest(std::string_view message)
{
    const std::optional<std::string> request = BrowserRelay::request("chrome-extension://abcdefghijklmnopabcdefghijklmnop", message);
    if (!request)
        return;
    const std::size_t headEnd = request->find("\r\n\r\n");
    if (headEnd == std::string::npos)
        fail("a request without the end of its head");
    const std::string_view head = std::string_view(*request).substr(0, headEnd);
    for (std::size_t i = 0; i < head.size(); ++i) {
        const bool lineEnd = head[i] == '\r' && i + 1 < head.size() && head[i + 1] == '\n';
        if (lineEnd)
            ++i;
        else if (head[i] == '\r' || head[i] == '\n')
            fail("a CR or LF in the request's head that ends no line");
    }
    if (std::string_view(*request).substr(headEnd + 4) != message)
        fail("the body is not the message");
    if (head.find("\r\nContent-Length: " + std::to_string(message.size()) + "\r\n") == std::string_view::npos)
        fail("the announced length is not the message's");
}

void checkReply(std::string_view httpReply)
{
    const std::optional<Json::Value> reply = Json::parse(BrowserRelay::reply(httpReply));
    if (!reply || reply->type != Json::Value::Type::Object)
        fail("a reply that is no JSON object");
    const Json::Value *status = reply->member("status");
    if (!status || !status->integral())
        fail("a reply without a whole status");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    checkRequest(bytes);
    checkReply(bytes);
    return 0;
}
