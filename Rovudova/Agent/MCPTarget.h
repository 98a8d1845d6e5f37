#pragma once

#include "Result.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

// An AI application that starts MCP servers listed in a configuration file, and the pure text
// transformations that register Rovudova there as the stdio server "rovudova" (the helper
// cy-mcp, no arguments) or take it out again. Everything else in a file is kept: other
// servers and settings, and in TOML the other tables and comments.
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

    // Adds or replaces mcpServers.rovudova in a JSON configuration text (empty or blank text:
    // a new object). Fails with the parser's error, or domain "cy" code 1 when the top level
    // is not an object. The result is the whole document, pretty-printed with sorted keys and
    // a final line feed.
    static Result<QString> upsertJSON(const QString &text, const QString &command, bool typeField);
    // Takes mcpServers.rovudova out (an emptied mcpServers stays). Fails with the parser's
    // error (an empty text cannot be parsed); a text without the entry comes back unchanged.
    static Result<QString> removeJSON(const QString &text);

    // Replaces the table [mcp_servers.rovudova] by a fresh one at the end of the text.
    static QString upsertTOML(const QString &text, const QString &command);
    // Takes the table [mcp_servers.rovudova] out: from its header to the next line that
    // starts with "[", for every copy of it. The header is recognised however TOML lets it
    // be written (blanks, quoted keys, a comment after it, a CRLF line end).
    static QString removeTOML(const QString &text);

    // The three lines of Rovudova's table, each ended by a line feed.
    static QString tomlTable(const QString &command);
};
