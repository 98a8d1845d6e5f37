#pragma once

#include "Detection/Detection.h"
#include "Model/Secret.h"
#include "Vault/SecretSuggestion.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// What the secret editor's sections share: the draft, whether it is a stored key's, the value
// input's text and what the live detection applied to the draft. The editor model
// (SecretEditorModel) sets it and tells its signals; a section reads it, writes the draft
// only through change() and follows the signals.
class EditorDraft : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const Secret &secret() const { return m_secret; }
    // A section's write: `change` says whether it changed anything (false: nobody is told).
    // Then the editor has the whole form follow.
    void change(const std::function<bool(Secret &secret)> &change)
    {
        if (change(m_secret))
            Q_EMIT written();
    }

    bool isEditing() const { return m_editing; }
    const QString &rawInput() const { return m_rawInput; }
    const std::optional<Detection> &detection() const { return m_detection; }
    const std::optional<SecretSuggestion> &suggestion() const { return m_suggestion; }
    // What the editor itself did to the applied detection: the pairs it merged, the name it
    // split off a typed text.
    qsizetype mergedCount() const { return m_mergedCount; }
    const std::optional<QString> &splitName() const { return m_splitName; }

    // A choice as the form's selects and chips take it: { value, title, icon }.
    static QVariantMap option(const QString &value, const QString &title, const QString &icon)
    {
        return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}, {QStringLiteral("icon"), icon}};
    }

Q_SIGNALS:
    // A section wrote the draft.
    void written();
    // The draft changed, and the form with it.
    void changed();
    void modeChanged();
    // A new form or a new language.
    void textsChanged();
    void detectionChanged();

private:
    friend class SecretEditorModel;

    Secret m_secret;
    bool m_editing = false;
    QString m_rawInput;
    std::optional<Detection> m_detection;
    std::optional<SecretSuggestion> m_suggestion;
    qsizetype m_mergedCount = 0;
    std::optional<QString> m_splitName;
};
