#pragma once

#include "Agent/JsonEdit.h"
#include "Support/Result.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

// An AI application that starts MCP servers listed in a configuration file, and the pure text
// transformations that register Rovudova there as the stdio server "rovudova" (the helper
// cy-mcp, no arguments) or take it out again. Everything else in a file is kept byte for byte:
// other servers and settings, the layout, and in TOML the other tables and comments.
struct MCPTarget {
    enum class Format { Json, Toml };
    // What `folder` and `file` are relative to: the home folder, or the XDG config folder
    // (Claude Desktop keeps its configuration under $XDG_CONFIG_HOME/Claude on Linux).
    enum class Base { Home, Config };

    QString id;   // also the key of the row in AgentGlobal's written and present
    QString name; // display name
    QString icon; // symbol name
    QString folder; // a directory here means the application is installed
    QString file;   // the configuration file, relative to the same base as `folder`
    Format format = Format::Json;
    bool typeField = false; // the JSON entry also says "type": "stdio"
    Base base = Base::Home;

    friend bool operator==(const MCPTarget &, const MCPTarget &) = default;

    // The six applications, in the order of writing and of display.
    static const QList<MCPTarget> &all();

    // The error of a JSON configuration whose top level is not an object; its text is the
    // same Vietnamese in every language.
    static constexpr QLatin1StringView errorDomain{"cy"};
    static constexpr int notAnObjectCode = 1;
    static constexpr QLatin1StringView notAnObjectText{"Tệp cấu hình không phải JSON object"};

    // Adds or replaces mcpServers.rovudova in a JSON configuration, touching the text only
    // where the entry goes (JsonEdit): the file keeps its layout, and what the upsert made
    // (`made`, when it put the entry in) lets removeJSON give the text back byte for byte.
    // An empty or blank text becomes a new object. Fails with the parser's error, domain "cy"
    // code 1 when the top level is not an object, or domain "json" code 2 when the entry
    // cannot be edited in place safely.
    static Result<JsonEdit::Upserted> upsertJSON(const QString &text, const QString &command, bool typeField);
    // Takes mcpServers.rovudova out, and what `made` says the upsert made with it (an
    // mcpServers left empty goes only when the upsert made it). Fails with the parser's error
    // (an empty text cannot be parsed); a text without the entry comes back unchanged.
    static Result<QString> removeJSON(const QString &text, const JsonEdit::Made &made = {});

    // Puts the entry mcp_servers.rovudova into a TOML configuration, or takes it out with
    // its sub-tables, touching the text only where the entry is (TomlEdit): connecting and
    // then disconnecting gives the text back byte for byte. Fails, and the caller leaves the
    // file alone, when the text is not TOML (domain "toml", code 1) or the entry cannot be
    // edited in place safely (code 2). A text without the entry comes back unchanged from
    // the removal; upserting into the upsert's own result changes nothing.
    static Result<QString> upsertTOML(const QString &text, const QString &command);
    static Result<QString> removeTOML(const QString &text);

    // The three lines of Rovudova's table, each ended by a line feed.
    static QString tomlTable(const QString &command);
};
