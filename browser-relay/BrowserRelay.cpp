/*
 * Builds and reads the text that passes between the browser and the application, without touching
 * a socket or stream itself. The browser's argument goes through origin(), whose result request()
 * writes into the head it puts before the message. The answer comes back through reply(), which
 * checks its status line and body before wrapping them, and falls back on failure() when either
 * does not fit.
 */
#include "BrowserRelay.h"

#include "Json.h"

#include <algorithm>

namespace BrowserRelay {

namespace {

// The name goes unescaped into the request line, so letters alone keep spaces and line breaks out
// of the head. "/status" passes; "/", "/a/b" and "/Status" do not.
bool isRouteName(const std::string &path)
{
    if (path.size() < 2 || path.size() > 33 || path.front() != '/')
        return false;
    return std::all_of(path.begin() + 1, path.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

} // namespace

std::optional<std::string> origin(std::string_view argument)
{
    constexpr std::string_view prefix = "chrome-extension://";
    if (argument.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view id = argument.substr(prefix.size());
    // One slash at most is dropped: with two, 33 characters are left and the length check below
    // refuses them.
    if (!id.empty() && id.back() == '/')
        id.remove_suffix(1);
    // Chromium's extension ids: 32 letters from "a" to "p".
    const bool isID = id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'p'; });
    if (!isID)
        return std::nullopt;
    return std::string(prefix) + std::string(id);
}

std::optional<std::string> request(const std::string &origin, std::string_view message)
{
    const std::optional<Json::Value> parsed = Json::parse(message);
    if (!parsed || parsed->type != Json::Value::Type::Object)
        return std::nullopt;
    const std::string *path = parsed->stringMember("path");
    if (!path || !isRouteName(*path))
        return std::nullopt;
    // Content-Length counts the bytes of the message as received, because those same bytes, not a
    // rewritten form of the parsed value, follow the blank line.
    std::string out = "POST " + *path + " HTTP/1.1\r\nHost: rovudova\r\nOrigin: " + origin
                      + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(message.size())
                      + "\r\nConnection: close\r\n\r\n";
    out.append(message);
    return out;
}

std::string reply(std::string_view httpReply)
{
    constexpr std::string_view version = "HTTP/1.1 ";
    const std::size_t end = httpReply.find("\r\n\r\n");
    // The length check ensures that three characters follow the version, so digits[0] to digits[2]
    // below exist.
    if (httpReply.substr(0, version.size()) != version || end == std::string_view::npos
        || httpReply.size() < version.size() + 3)
        return failure("no answer");
    const std::string_view digits = httpReply.substr(version.size(), 3);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return failure("no answer");
    std::string_view body = httpReply.substr(end + 4);
    // A reply with a head alone still passes its status on, with an empty object as its body.
    if (body.empty())
        body = "{}";
    // The body is pasted unquoted into the message below, so it has to be one complete JSON
    // object.
    const std::optional<Json::Value> object = Json::parse(body);
    if (!object || object->type != Json::Value::Type::Object)
        return failure("no answer");
    // "404" gives 4 * 100 + 0 * 10 + 4 = 404.
    const int status = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
    return "{\"status\":" + std::to_string(status) + ",\"body\":" + std::string(body) + "}";
}

std::string failure(const char *word)
{
    std::string out = "{\"status\":0,\"error\":";
    Json::appendString(out, word);
    out += "}";
    return out;
}

} // namespace BrowserRelay
