/*
 * Sorts a start's words into a request, answers the help and version words with text, and reads
 * standard input for the quick save. parse only notes that input is wanted; reading it is a
 * separate step for the caller, because it blocks until the input ends and uses the stream up.
 * Failures come back as Result messages, and nothing here prints or exits.
 */
#include "App/LaunchRequest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>

#include <cerrno>
#include <unistd.h>

// By hand: a regular expression would be compiled at every start of the launcher, for one word.
bool LaunchRequest::looksLikeURL(const QString &text)
{
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (text.isEmpty() || !letter(text.front()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u':')
            return true;
        if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'.' && c != u'-')
            return false;
    }
    return false;
}

Result<LaunchRequest> LaunchRequest::parse(const QStringList &arguments)
{
    LaunchRequest request;
    for (const QString &argument : arguments) {
        // Options are compared whole, so "--quick-save-clipboard" is not taken for "--quick-save".
        // Words with a single dash and plain words match no branch and pass without an error.
        if (argument == QLatin1String("--quick-save"))
            request.quickSave = true;
        else if (argument == QLatin1String("--stdin"))
            request.readsInput = true;
        else if (argument == QLatin1String("--open-safety"))
            request.openSafety = true;
        else if (argument == QLatin1String("--quick-save-clipboard"))
            request.quickSaveFromClipboard = true;
        else if (argument.startsWith(QLatin1String("--")))
            return Result<LaunchRequest>::failure(QStringLiteral("unknown option %1").arg(argument));
        else if (looksLikeURL(argument))
            request.urls.append(argument);
    }
    // Checked after the loop so that the two options may come in either order.
    if (request.readsInput && !request.quickSave)
        return Result<LaunchRequest>::failure(QStringLiteral("--stdin goes with --quick-save"));
    return request;
}

std::optional<QString> LaunchRequest::informationAsked(const QStringList &arguments)
{
    const auto asked = [&arguments](const char *shortName, const char *longName) {
        return arguments.contains(QLatin1String(shortName)) || arguments.contains(QLatin1String(longName));
    };
    const bool help = asked("-h", "--help") || arguments.contains(QLatin1String("--help-all"));
    if (!help && !asked("-v", "--version"))
        return std::nullopt;
    const QString version = QStringLiteral(ROVUDOVA_VERSION);
    if (!help)
        return QStringLiteral("rovudova ") + version + QLatin1Char('\n');

    // The parser words its help from the application object, which no start has made yet.
    static int argc = 1;
    // QCoreApplication keeps references to argc and argv, which must stay valid as long as it
    // lives, hence the statics.
    static char name[] = "rovudova";
    static char *argv[] = {name, nullptr};
    std::optional<QCoreApplication> application;
    // Only one application object may exist at a time. This one ends with the function, so the
    // caller can still make its own afterwards.
    if (!QCoreApplication::instance())
        application.emplace(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rovudova"));
    QCoreApplication::setApplicationVersion(version);

    const bool vi = QLocale::system().language() == QLocale::Vietnamese;
    const auto say = [vi](const char *vietnamese, const char *english) {
        return vi ? QString::fromUtf8(vietnamese) : QString::fromUtf8(english);
    };
    QCommandLineParser parser;
    parser.setApplicationDescription(say("Rovudova: kho key cho lập trình viên và AI agent.",
                                         "Rovudova: a vault of keys for developers and AI agents."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("quick-save"), say("Mở trình lưu nhanh một key.", "Open the quick save of a key.")},
        {QStringLiteral("stdin"),
         say("Cùng --quick-save: điền giá trị từ đầu vào chuẩn.", "With --quick-save: take the value from standard input.")},
        {QStringLiteral("quick-save-clipboard"),
         say("Mở trình lưu nhanh với nội dung clipboard.", "Open the quick save with the clipboard's text.")},
        {QStringLiteral("open-safety"), say("Mở tab An toàn.", "Open the Safety tab.")},
    });
    parser.addPositionalArgument(QStringLiteral("link"), say("Một link rovudova:// để mở.", "A rovudova:// link to open."),
                                 QStringLiteral("[link]"));
    return parser.helpText();
}

Result<QByteArray> LaunchRequest::readStandardInputBytes()
{
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // The signal came before any byte was read, so nothing is lost by asking again.
            if (errno == EINTR)
                continue;
            return Result<QByteArray>::failure(QStringLiteral("cannot read standard input"));
        }
        bytes.append(buffer, n);
        // Tested after the append, so exactly 1048576 bytes pass and one more fails; the buffer
        // overshoots the limit by at most one read of 16384 bytes.
        if (bytes.size() > maxInputBytes)
            return Result<QByteArray>::failure(QStringLiteral("the text on standard input is longer than %1 bytes").arg(maxInputBytes));
    }
    return bytes;
}

// Drops one line ending at most: a text ending in two line feeds keeps the first. The two-byte
// ending is tested before the single line feed, or its carriage return would stay in the text.
// Bytes without a line ending are decoded as they are.
QString LaunchRequest::inputText(QByteArray bytes)
{
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

Result<QString> LaunchRequest::readStandardInput()
{
    Result<QByteArray> bytes = readStandardInputBytes();
    if (!bytes)
        return Result<QString>::failure(bytes.errorMessage());
    return inputText(std::move(bytes.value()));
}
