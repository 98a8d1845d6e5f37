#pragma once

#include "Model/Secret.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class VaultStore;
class LanguageSwitcher;

// The checklist of a team's keys after the owner removed a member who had seen them: every key
// of the team now, in vault order, rotated when its rotatedAt is at or after the removal
// (`since`). It writes nothing: the rows, counts and mood follow the vault store, so a rotation
// saved through the rotate sheet (or arriving by sync) shows at once. Its one state of its own
// is the key whose rotate sheet shows (`rotating`).
class RotateChecklistModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the team sheet")
    Q_PROPERTY(QString memberName READ memberName CONSTANT)
    // { host (this model), id, name, envName, rotated }, vault order.
    Q_PROPERTY(QVariant rows READ rows NOTIFY changed)
    Q_PROPERTY(int rotatedCount READ rotatedCount NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    // Every key rotated (also with no key at all): the proud mascot and "Xong".
    Q_PROPERTY(bool allRotated READ allRotated NOTIFY changed)
    // "<name> đã thấy · <n>/<total> key đã rotate", in the chosen language.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    // The key whose rotate sheet shows; "" for none.
    Q_PROPERTY(QString rotating READ rotatingText NOTIFY rotatingChanged)
public:
    struct Row {
        QUuid id;
        QString name;
        QString envName;
        bool rotated = false;
        friend bool operator==(const Row &, const Row &) = default;
    };

    // The store must outlive the model. The rows are worded again at `language`'s switches (not
    // owned); none: they are not.
    RotateChecklistModel(VaultStore &store, QString teamID, QString memberName, QDateTime since,
                         LanguageSwitcher *language = nullptr, QObject *parent = nullptr);
    ~RotateChecklistModel() override;

    // The team's keys among `items` (vault order) and whether each was rotated since `since`.
    static QList<Row> derive(const QList<Secret> &teamKeys, const QDateTime &since);

    QString teamID() const { return m_teamID; }
    QString memberName() const { return m_memberName; }
    QDateTime since() const { return m_since; }
    const QList<Row> &rowList() const { return m_rows; }
    QVariant rows() const;
    int rotatedCount() const;
    int total() const { return int(m_rows.size()); }
    bool allRotated() const { return rotatedCount() == total(); }
    QString subtitle() const;
    QString explanation() const;
    std::optional<QUuid> rotating() const;

    // The row's "Rotate": the rotate sheet for that key (a key of this list only).
    Q_INVOKABLE void startRotate(const QString &id);
    // The rotate sheet ended (saved, closed or dismissed).
    Q_INVOKABLE void rotateDone();
    // The header's close button and the footer.
    Q_INVOKABLE void close() { Q_EMIT closeRequested(); }

    // Rows, counts, mood and the open rotate sheet's key, for the UI test host.
    QVariantMap testState() const;

Q_SIGNALS:
    void changed();
    void rotatingChanged();
    void closeRequested();

private:
    void refresh();
    QString rotatingText() const;

    VaultStore &m_store;
    const QString m_teamID;
    const QString m_memberName;
    const QDateTime m_since;
    QList<Row> m_rows;
    QUuid m_rotating;
};
