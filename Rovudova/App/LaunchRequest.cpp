#include "App/LaunchRequest.h"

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
    if (request.readsInput && !request.quickSave)
        return Result<LaunchRequest>::failure(QStringLiteral("--stdin goes with --quick-save"));
    return request;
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
            if (errno == EINTR)
                continue;
            return Result<QByteArray>::failure(QStringLiteral("cannot read standard input"));
        }
        bytes.append(buffer, n);
        if (bytes.size() > maxInputBytes)
            return Result<QByteArray>::failure(QStringLiteral("the text on standard input is longer than %1 bytes").arg(maxInputBytes));
    }
    return bytes;
}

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
