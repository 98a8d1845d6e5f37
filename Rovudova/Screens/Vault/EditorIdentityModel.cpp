/*
 * Passes the names, service, kind and note between QML and the shared EditorDraft, and builds the
 * option lists for services and kinds. The texts stay in the draft; the model itself holds just
 * the two flags that mark a name as the user's. Setters edit through EditorDraft::change, whose
 * callback returns whether there is a change to tell, and the draft's signals are passed on as the
 * model's own.
 */
#include "Screens/Vault/EditorIdentityModel.h"

#include "Detection/ServiceProvider.h"
#include "Screens/Vault/EditorDraft.h"
#include "Support/Localization.h"

#include <QHash>
#include <QVariantMap>

EditorIdentityModel::EditorIdentityModel(EditorDraft &draft, QObject *parent)
    : QObject(parent)
    , m_draft(draft)
{
    connect(&draft, &EditorDraft::changed, this, &EditorIdentityModel::draftChanged);
    connect(&draft, &EditorDraft::textsChanged, this, &EditorIdentityModel::textsChanged);
}

void EditorIdentityModel::reset(bool touched)
{
    // No signal goes out here: bindings read the flags again at the next draftChanged.
    m_nameTouched = touched;
    m_envTouched = touched;
}

QString EditorIdentityModel::nameText() const { return m_draft.secret().name; }

void EditorIdentityModel::setNameText(const QString &text)
{
    // Set before the edit, since nameTouched has no signal of its own: whoever hears draftChanged
    // must already read true.
    m_nameTouched = true;
    m_draft.change([&](Secret &draft) {
        draft.name = text;
        // True even for equal text, because the flag may have changed although the name did not.
        return true;
    });
}

QString EditorIdentityModel::envNameText() const { return m_draft.secret().envName; }

void EditorIdentityModel::setEnvNameText(const QString &text)
{
    m_envTouched = true;
    // Always told: the input shows the filtered text even when the draft did not change.
    m_draft.change([&](Secret &draft) {
        // The same filter that sanitizeEnvName() offers to QML, so one text gives one result in
        // both places.
        draft.envName = Secret::derivedEnvName(text);
        return true;
    });
}

QString EditorIdentityModel::service() const { return m_draft.secret().service; }

void EditorIdentityModel::setService(const QString &service)
{
    m_draft.change([&](Secret &draft) {
        if (service == draft.service)
            return false;
        draft.service = service;
        return true;
    });
}

QVariantList EditorIdentityModel::serviceOptions() const
{
    QVariantList options{EditorDraft::option(QString(), Tr::tr("Tự do"), QString())};
    for (const ServiceProvider &provider : ServiceProvider::all())
        options.append(EditorDraft::option(provider.id, provider.name, QString()));
    return options;
}

QString EditorIdentityModel::kindValue() const { return SecretKinds::rawValue(m_draft.secret().kind); }

QVariantList EditorIdentityModel::kindOptions() const
{
    // Built once, as the symbol names do not depend on the language; the labels below are fetched
    // at each call. A kind without an entry here would still be listed, with an empty symbol.
    static const QHash<SecretKind, QString> symbols{
        {SecretKind::apiKey, QStringLiteral("key.fill")},
        {SecretKind::token, QStringLiteral("ticket.fill")},
        {SecretKind::password, QStringLiteral("ellipsis.rectangle.fill")},
        {SecretKind::sshKey, QStringLiteral("terminal.fill")},
        {SecretKind::other, QStringLiteral("lock.fill")},
    };
    QVariantList options;
    for (const SecretKind kind : SecretKinds::allCases())
        options.append(EditorDraft::option(SecretKinds::rawValue(kind), SecretKinds::label(kind), symbols.value(kind)));
    return options;
}

void EditorIdentityModel::setKind(SecretKind kind)
{
    m_draft.change([&](Secret &draft) {
        if (kind == draft.kind)
            return false;
        draft.kind = kind;
        return true;
    });
}

void EditorIdentityModel::setKind(const QString &kind)
{
    // An unknown value ends here before the draft is touched; a known one goes through the
    // overload above and its test for equality.
    if (const std::optional<SecretKind> known = SecretKinds::fromRawValue(kind))
        setKind(*known);
}

QString EditorIdentityModel::note() const { return m_draft.secret().note; }

void EditorIdentityModel::setNote(const QString &note)
{
    m_draft.change([&](Secret &draft) {
        if (note == draft.note)
            return false;
        draft.note = note;
        return true;
    });
}
