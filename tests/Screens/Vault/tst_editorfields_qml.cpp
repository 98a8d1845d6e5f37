#include "AppQuickTestSetup.h"

#include <QtQuickTest>

// What a test of the editor's lower sections may do with the vault behind the editor.
class FieldsDriver : public QObject {
    Q_OBJECT
public:
    explicit FieldsDriver(AppFixture &f)
        : m_f(f)
    {
        m_f.unlock();
    }

    Q_INVOKABLE int storedCount() const { return int(m_f.store().items().size()); }

private:
    AppFixture &m_f;
};

struct Setup : AppQuickTestSetup<FieldsDriver> {
    Setup() : AppQuickTestSetup("EditorFieldsTest") {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_editorfields_qml, Setup)

#include "tst_editorfields_qml.moc"
