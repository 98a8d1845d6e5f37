// clipboard-offer TYPE=VALUE...: another program that puts one content in several types on
// the CLIPBOARD selection, as browsers and password managers do (xclip offers one type only).
// A type written TYPE@utf16 is offered in UTF-16LE, as Firefox does. Prints "ready" once the
// content is offered and holds it until another program takes the clipboard or its standard
// input ends.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    auto *data = new QMimeData;
    for (const QString &argument : app.arguments().mid(1)) {
        QString type = argument.section(QLatin1Char('='), 0, 0);
        const QString value = argument.section(QLatin1Char('='), 1);
        if (type.endsWith(QLatin1String("@utf16"))) {
            type.chop(6);
            data->setData(type, QByteArray(reinterpret_cast<const char *>(value.utf16()), value.size() * 2));
        } else {
            data->setData(type, value.toUtf8());
        }
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
