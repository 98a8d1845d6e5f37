#include "AgentScreenFixture.h"
#include "Screens/Agent/BridgeSectionModel.h"

#include "../../XClip.h"
#include "../../XvfbServer.h"

#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// The terminal command copied on a private X server, read back by another program (xclip):
// the command itself, offered without the concealed marker, which only secrets carry.
class TestAgentScreenCopyX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void terminalCommandIsAPlainCopy();
};

void TestAgentScreenCopyX11::terminalCommandIsAPlainCopy()
{
    AgentScreenFixture f;
    BridgeSectionModel model(f.services, *f.agent);
    model.copyTerminalCommand();
    const QByteArray expected = f.bridge->terminalInstallCommand().toUtf8();
    QVERIFY(expected.startsWith("mkdir -p ~/.local/bin && cp '"));
    QCOMPARE(XClip::pasted(), std::optional<QByteArray>(expected));
    const QList<QByteArray> targets = XClip::targets();
    QVERIFY2(!targets.contains(QByteArray(Clipboard::concealedType)), targets.join(' ').constData());
    QVERIFY(targets.contains("UTF8_STRING") || targets.contains("text/plain;charset=utf-8") || targets.contains("text/plain"));
    QVERIFY(!f.toaster.isShowing());
}

int main(int argc, char *argv[])
{
    return runTestOnPrivateDisplay<QGuiApplication, TestAgentScreenCopyX11>(argc, argv, "tst_agentscreencopy_x11");
}

#include "tst_agentscreencopy_x11.moc"
