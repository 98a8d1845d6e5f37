#pragma once

#include "Model/Secret.h"
#include "Model/SecretKind.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class EditorDraft;

// What the key is, in the editor: the identity card (display name, environment name,
// service), the kind chips and the note. A name the user wrote is theirs: recognition leaves
// it alone from then on.
class EditorIdentityModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SecretEditorModel.identity gives it")
    // Writing the name or the environment name marks it as the user's.
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY draftChanged)
    Q_PROPERTY(QString envNameText READ envNameText WRITE setEnvNameText NOTIFY draftChanged)
    Q_PROPERTY(QString service READ service WRITE setService NOTIFY draftChanged)
    // { value, title, icon }: "Tự do" (""), then the catalogue's providers by id.
    Q_PROPERTY(QVariantList serviceOptions READ serviceOptions NOTIFY textsChanged)
    Q_PROPERTY(bool nameTouched READ nameTouched NOTIFY draftChanged)
    Q_PROPERTY(bool envTouched READ envTouched NOTIFY draftChanged)
    // The kind chips: the draft's kind by its raw value, and { value, title, icon } per kind.
    Q_PROPERTY(QString kind READ kindValue NOTIFY draftChanged)
    Q_PROPERTY(QVariantList kindOptions READ kindOptions NOTIFY textsChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY draftChanged)

public:
    explicit EditorIdentityModel(EditorDraft &draft, QObject *parent);

    QString nameText() const;
    void setNameText(const QString &text);
    QString envNameText() const;
    void setEnvNameText(const QString &text);
    QString service() const;
    void setService(const QString &service);
    QVariantList serviceOptions() const;
    bool nameTouched() const { return m_nameTouched; }
    bool envTouched() const { return m_envTouched; }
    // A new form: a stored key's names are the user's already, a new key's are not.
    void reset(bool touched);
    // The draft's environment name was set by the user's own text (a pasted block names it).
    void markEnvTouched() { m_envTouched = true; }

    QString kindValue() const;
    QVariantList kindOptions() const;
    void setKind(SecretKind kind);
    // A raw kind value; an unknown one changes nothing.
    Q_INVOKABLE void setKind(const QString &kind);

    QString note() const;
    void setNote(const QString &note);

    // The environment-name filter (the one that derives a missing name from the display name).
    Q_INVOKABLE QString sanitizeEnvName(const QString &text) const { return Secret::derivedEnvName(text); }

Q_SIGNALS:
    void draftChanged();
    void textsChanged();

private:
    EditorDraft &m_draft;
    bool m_nameTouched = false;
    bool m_envTouched = false;
};
