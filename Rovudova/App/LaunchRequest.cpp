#include "LaunchRequest.h"

#include "AppRouter.h"

#include <QRegularExpression>

#include <cerrno>
#include <unistd.h>

namespace {

bool looksLikeURL(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(text).hasMatch();
}

} // namespace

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

Result<QString> LaunchRequest::readStandardInput()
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
            return Result<QString>::failure(QStringLiteral("cannot read standard input"));
        }
        bytes.append(buffer, n);
        if (bytes.size() > maxInputBytes)
            return Result<QString>::failure(QStringLiteral("the text on standard input is longer than %1 bytes").arg(maxInputBytes));
    }
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

void LaunchRequest::apply(AppRouter &router, const std::optional<QString> &input, bool showWhenEmpty) const
{
    if (isEmpty()) {
        if (showWhenEmpty)
            router.showMainWindow();
        return;
    }
    for (const QString &url : urls) {
        router.showMainWindow();
        router.handleURL(url);
    }
    if (openSafety) {
        router.showMainWindow();
        router.setOpenTab(CYTab::safety);
    }
    if (quickSave) {
        router.showMainWindow();
        router.setQuickSave(QuickSaveRequest::withText(readsInput ? input : std::nullopt));
    }
    if (quickSaveFromClipboard)
        router.quickSaveFromClipboard();
}
