/*
 * Gives QML tests of the value box an invokable driver over AppFixture, so they can prepare the
 * vault and the clipboard and read back the results. AppQuickTestSetup is instantiated with the
 * driver, whose constructor unlocks the vault before QML uses it.
 */
#include "AppQuickTestSetup.h"
#include "FakeKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtQuickTest>

// What a value-box test may do with the vault, the clipboard and the toasts behind the editor.
class DetectionDriver : public QObject {
    Q_OBJECT
public:
    explicit DetectionDriver(AppFixture &f)
        : m_f(f)
    {
        m_f.unlock();
    }

    // An empty vault, an empty clipboard.
    Q_INVOKABLE void reset()
    {
        // Walks a copy of the list, since each deletion changes the vault being read.
        for (const Secret &secret : QList<Secret>(m_f.store().queries().items()))
            m_f.store().deleteSecret(secret.id);
        QGuiApplication::clipboard()->clear();
    }
    Q_INVOKABLE QString add(const QString &name, const QString &value)
    {
        // Returns the id as text without braces, a form that QML can hold and compare.
        return m_f.store().add(makeSecret(name, value))->id.toString(QUuid::WithoutBraces);
    }
    Q_INVOKABLE void copy(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE QString toastText() const { return m_f.toaster.current().text; }
    Q_INVOKABLE QString openaiKey() const { return FakeKeys::openaiProject(); }
    Q_INVOKABLE QString privateKey() const { return FakeKeys::pemPrivateKey(); }

private:
    // Borrowed, so the fixture has to outlive the driver.
    AppFixture &m_f;
};

struct Setup : AppQuickTestSetup<DetectionDriver> {
    Setup() : AppQuickTestSetup("EditorDetectionTest") {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_editordetection_qml, Setup)

#include "tst_editordetection_qml.moc"
