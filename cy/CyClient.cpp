/*
 * Carries one request to the application over its socket and turns the answer into either a
 * payload or a failure text. A request passes the length check, then connects, sends, reads one
 * line and closes, so each call has a connection of its own. The payload is decoded from base64
 * here, and parseVariables can then split a variable list into pairs whose values are decoded a
 * second time.
 */
#include "CyClient.h"

#include "AgentSocket.h"
#include "Base64.h"
#include "Hardening.h"
#include "Language.h"
#include "ReadLoop.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace CyClient {

namespace {

// send may take only part of the bytes, so the loop goes on from the count already sent.
// MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
// program.
bool sendAll(int fd, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// Everything up to the first line feed (or the end of input).
std::optional<std::string> readReplyLine(int fd)
{
    std::string reply;
    const ReadLoop::End end = ReadLoop::readInto(fd, reply, std::string::npos, [](const std::string &read) {
        return read.find('\n') != std::string::npos;
    });
    if (end == ReadLoop::End::Failed)
        return std::nullopt;
    // A non-empty reply cut off before its line feed is still passed on. A bare line feed gives an
    // empty string, which request reports as outside the protocol, while no bytes at all count as
    // no answer.
    if (const size_t lineEnd = reply.find('\n'); lineEnd != std::string::npos)
        reply.resize(lineEnd);
    else if (reply.empty())
        return std::nullopt;
    return reply;
}

} // namespace

std::string lineTooLongFailure(size_t bytes)
{
    if (Language::vietnamese())
        return "yêu cầu dài " + std::to_string(bytes) + " byte, quá giới hạn " + std::to_string(maxLineBytes)
               + " byte của một dòng yêu cầu gửi Rovudova; hãy xin ít key hơn mỗi lần";
    return "the request is " + std::to_string(bytes) + " bytes long, over the limit of " + std::to_string(maxLineBytes)
           + " bytes for one request line to Rovudova; ask for fewer keys at a time";
}

Reply request(const std::string &socketPath, const std::string &line)
{
    // The 1 is the line feed added when sending: 4095 bytes of text pass, 4096 are refused and
    // reported as 4097.
    if (line.size() + 1 > maxLineBytes)
        return Reply{{}, lineTooLongFailure(line.size() + 1)};
    std::string failure;
    const int fd = AgentSocket::connect(socketPath, failure);
    if (fd < 0)
        return Reply{{}, failure};
    const bool sent = sendAll(fd, line + "\n");
    // The reply may hold values: from here on no other program reads this one's memory.
    if (sent)
        Hardening::hideMemoryOnceReadable(fd);
    const std::optional<std::string> reply = sent ? readReplyLine(fd) : std::nullopt;
    ::close(fd);
    if (!reply)
        return Reply{{}, Language::say("Rovudova đóng kết nối mà không trả lời", "Rovudova closed the connection without an answer")};
    if (reply->starts_with("ERR "))
        return Reply{{}, reply->substr(4)};
    // An OK whose payload is not valid base64 falls through to the protocol failure below.
    if (reply->starts_with("OK ")) {
        if (std::optional<std::string> payload = Base64::decode(std::string_view(*reply).substr(3)))
            return Reply{std::move(*payload), {}};
    }
    return Reply{{}, Language::say("Rovudova trả lời không đúng giao thức", "Rovudova answered outside the protocol")};
}

bool isShellName(const std::string &name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// One bad line discards the whole list, so a caller never gets part of it. An empty list gives no
// pairs but is valid, and a final line feed is accepted; repeated names are all kept, in order.
std::optional<std::vector<std::pair<std::string, std::string>>> parseVariables(const std::string &list)
{
    std::vector<std::pair<std::string, std::string>> variables;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string_view line = std::string_view(list).substr(start, end - start);
        // The first equals sign splits the line because base64 padding uses the same character:
        // A=eA== gives the name A and the value x.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::string name(line.substr(0, equals));
        std::optional<std::string> value = Base64::decode(line.substr(equals + 1));
        if (!value || !isShellName(name))
            return std::nullopt;
        variables.emplace_back(std::move(name), std::move(*value));
        start = end + 1;
    }
    return variables;
}

} // namespace CyClient
