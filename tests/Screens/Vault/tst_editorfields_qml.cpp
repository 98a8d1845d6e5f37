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

    Q_INVOKABLE int storedCount() const { return int(m_f.store().queries().items().size()); }
    // The labels of the stored key's extra fields, or "none" when it has no list of fields.
    Q_INVOKABLE QVariant storedFieldLabels() const
    {
        const QList<Secret> &items = m_f.store().queries().items();
        if (items.size() != 1 || !items.first().fields)
            return QStringLiteral("none");
        QStringList labels;
        for (const SecretField &field : *items.first().fields)
            labels.append(field.label);
        return labels;
    }

private:
    AppFixture &m_f;
};

struct Setup : AppQuickTestSetup<FieldsDriver> {
    Setup() : AppQuickTestSetup("EditorFieldsTest") {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_editorfields_qml, Setup)

#include "tst_editorfields_qml.moc"
