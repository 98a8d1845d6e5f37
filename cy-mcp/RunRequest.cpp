/*
 * Decodes a payload in stages (base64, UTF-8, JSON, fields) and gives up at the first that fails;
 * an unusable optional field falls back to its default instead.
 */
#include "RunRequest.h"

#include "Base64.h"
#include "Json.h"
#include "Utf8.h"

#include <algorithm>

std::optional<RunRequest> parseRunRequest(std::string_view payload, const std::string &home)
{
    const auto bytes = Base64::decode(payload);
    if (!bytes || !Utf8::isValid(*bytes))
        return std::nullopt;
    const auto json = Json::parse(*bytes);
    if (!json || json->type != Json::Value::Type::Object)
        return std::nullopt;
    const std::string *id = json->stringMember("id");
    if (!id)
        return std::nullopt;
    const std::string *command = json->stringMember("command");
    if (!command)
        return std::nullopt;

    RunRequest request;
    request.id = *id;
    request.command = *command;
    if (const Json::Value *env = json->member("env"); env && env->type == Json::Value::Type::Object) {
        // One non-string member discards the whole `env`: {"A":"1","B":2} sets neither name.
        const bool allStrings = std::all_of(env->items.begin(), env->items.end(),
                                            [](const Json::Value &v) { return v.type == Json::Value::Type::String; });
        if (allStrings) {
            // Order is kept because commandEnvironment() lets a later pair replace an earlier one.
            for (size_t i = 0; i < env->keys.size(); ++i)
                request.env.emplace_back(env->keys[i], env->items[i].string);
        }
    }
    const std::string *cwd = json->stringMember("cwd");
    request.cwd = cwd ? *cwd : home;
    // A timeout of 1.5 leaves the default 120; a negative one is kept here and clamped to 0 in
    // supervise().
    if (const Json::Value *timeout = json->member("timeout")) {
        if (const auto seconds = timeout->integral())
            request.timeout = *seconds;
    }
    return request;
}
