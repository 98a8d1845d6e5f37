#pragma once

#include "Support/Result.h"

#include <QStringList>

#include <optional>

class AppRouter;

// The ways into the application from outside, on its command line (which a desktop entry's
// actions and the "rovudova" scheme handler use too):
//   rovudova URL                    a link, handed to the router (other schemes do nothing)
//   rovudova --quick-save           the editor in quick-save mode, empty
//   rovudova --quick-save --stdin   the same with the text of standard input, never taken from
//                                   the arguments (every local user can read those)
//   rovudova --open-safety          the safety tab
//   rovudova --quick-save-clipboard the editor with the clipboard's text, as the hot key does
// The launch words of a single dash ("-tab", "safety", "-noAutoUnlock", …) are left to the
// window, which reads them at the first start.
struct LaunchRequest {
    QStringList urls;
    bool quickSave = false;
    bool readsInput = false;
    bool openSafety = false;
    bool quickSaveFromClipboard = false;

    // Nothing asked beyond the application itself.
    bool isEmpty() const { return urls.isEmpty() && !quickSave && !openSafety && !quickSaveFromClipboard; }
    friend bool operator==(const LaunchRequest &, const LaunchRequest &) = default;

    // The words after the program name. An unknown "--" option, or "--stdin" without
    // "--quick-save", is an error with a message for the user.
    static Result<LaunchRequest> parse(const QStringList &arguments);

    // `--help` (-h) or `--version` (-v) among the words: the text to print on standard output
    // instead of starting (QCommandLineParser's help in the system's language, Vietnamese or
    // English), or none when neither is asked.
    static std::optional<QString> informationAsked(const QStringList &arguments);

    // Whether a word is taken for a link: a scheme, then a colon ([A-Za-z][A-Za-z0-9+.-]*:).
    static bool looksLikeURL(const QString &text);

    // The quick-save text read from standard input: at most this many bytes (UTF-8).
    static constexpr qsizetype maxInputBytes = 1024 * 1024;
    // Standard input, read to its end: the text without one final line feed (what `echo`
    // adds), or an error when it is too long or cannot be read.
    static Result<QString> readStandardInput();
    // The same in two steps: the bytes as they came (the launcher hands them on unchanged
    // when it starts the application after all), and the text they give.
    static Result<QByteArray> readStandardInputBytes();
    static QString inputText(QByteArray bytes);

    // Carries the request out through the router once the window exists: each link and each
    // action first brings the main window forward (or opens a new one), then goes to the
    // router. `input` is the text read for --stdin. An empty request only brings the window
    // forward when `showWhenEmpty` (a second start of the application). Defined with the
    // window (rovudova_application); the rest needs QtCore only (rovudova_launch).
    void apply(AppRouter &router, const std::optional<QString> &input, bool showWhenEmpty) const;
};
