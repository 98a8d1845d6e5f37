#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the browser relay does between the browser and the application, as pure functions: the
// relay's main reads one native message, turns it into one request on the application's
// browser socket and the application's reply into one native message.
//
// The browser starts the relay for the extension (native messaging) and names the extension's
// origin as its first argument; pages cannot choose it. Each message is a JSON object with the
// route in "path" ("/status", "/lookup", …) beside the route's own fields, and goes to the
// application whole as the request's body.
namespace BrowserRelay {

// The socket the application listens on for the relay, in its data folder (the application's
// BrowserHostManifest::socketName).
inline constexpr const char *socketName = "browser.sock";
// The most a message from the browser may hold (the application takes no request above 256 KiB,
// and the request's head needs the last kilobyte), and the most a message to the browser may
// (the browser's own limit).
inline constexpr std::size_t maxMessageBytes = 262144 - 1024;
inline constexpr std::size_t maxReplyBytes = 1024 * 1024;

// The origin the browser named ("chrome-extension://<id>/"), without its final "/"; none for
// anything else.
std::optional<std::string> origin(std::string_view argument);

// The request for `message`, coming from `origin`: "POST <path> HTTP/1.1" with the origin and
// the message as its JSON body. None when the message is no JSON object or its "path" is not a
// route name ("/" and 1 to 32 lower-case letters).
std::optional<std::string> request(const std::string &origin, std::string_view message);

// The message for the browser from the application's whole reply: {"status": code, "body":
// object}; {"status": 0, "error": "no answer"} when the reply is not one.
std::string reply(std::string_view httpReply);

// A message for the browser that says why no request was made: {"status": 0, "error": word}.
std::string failure(const char *word);

} // namespace BrowserRelay
