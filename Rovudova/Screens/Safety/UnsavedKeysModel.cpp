/*
 * Mirrors the vault store's pending suggestions as rows for QML and passes the save and dismiss
 * actions on. refresh() copies the suggestions into m_rows, from which everything displayed is
 * made, while save() and dismiss() look the id up in the store itself, so they act on what is
 * pending now and not on what was last drawn. Neither changes m_rows; that waits for the store's
 * signal.
 */
#include "Screens/Safety/UnsavedKeysModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Model/MaskedPreview.h"
#include "Screens/Safety/ScanFindings.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"

UnsavedKeysModel::UnsavedKeysModel(QObject *parent)
    : UnsavedKeysModel(AppServices::current(), parent)
{
}

UnsavedKeysModel::UnsavedKeysModel(AppServices &services, QObject *parent)
    : UnsavedKeysModel(Services{services.store, services.router, &services.language}, parent)
{
}

UnsavedKeysModel::UnsavedKeysModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    connect(&m_services.store, &VaultStore::suggestionsChanged, this, &UnsavedKeysModel::refresh);
    if (m_services.language)
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, &UnsavedKeysModel::refresh);
    // Suggestions may already be pending when the model is made, and no signal would announce
    // those.
    refresh();
}

void UnsavedKeysModel::refresh()
{
    // A copy, so rows, count and ids agree with each other until the next refresh.
    m_rows = m_services.store.queries().suggestions();
    Q_EMIT changed();
}

QString UnsavedKeysModel::header() const { return Tr::text("Key chưa lưu (%lld)", qint64(m_rows.size())); }

QVariant UnsavedKeysModel::rows() const
{
    QVariantList out;
    out.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const SecretSuggestion &s = m_rows.at(i);
        // The cast is there because this getter is const while the row has to carry a callable,
        // non-const model.
        out.append(QVariantMap{
            {QStringLiteral("host"), QVariant::fromValue(const_cast<UnsavedKeysModel *>(this))},
            {QStringLiteral("id"), s.id()},
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("title"), ScanFindings::detectionTitle(s.detection)},
            {QStringLiteral("masked"), maskedPreview(s.detection.value)},
            {QStringLiteral("origin"), ScanFindings::originText(s.origin)},
            {QStringLiteral("letter"), ScanFindings::tileLetter(s.detection)},
            {QStringLiteral("kind"), SecretKinds::rawValue(s.detection.kind)},
            {QStringLiteral("last"), i == m_rows.size() - 1},
        });
    }
    return out;
}

QStringList UnsavedKeysModel::ids() const
{
    QStringList out;
    for (const SecretSuggestion &s : m_rows)
        out.append(s.id());
    return out;
}

// Gives a pointer to the element in the list searched, not a copy, so it is to be used before
// anything changes the suggestions; null when the id is no longer pending.
const SecretSuggestion *UnsavedKeysModel::find(const QString &id) const
{
    for (const SecretSuggestion &s : m_services.store.queries().suggestions()) {
        if (s.id() == id)
            return &s;
    }
    return nullptr;
}

void UnsavedKeysModel::save(const QString &id)
{
    const SecretSuggestion *suggestion = find(id);
    if (!suggestion)
        return;
    QuickSaveRequest request = QuickSaveRequest::withSuggestion(*suggestion);
    request.text = suggestion->detection.value;
    // Set at once, without the delay SourceFindingsModel uses when its sheet has to close first.
    m_services.router.setQuickSave(std::move(request));
}

void UnsavedKeysModel::dismiss(const QString &id)
{
    // The store gets a temporary copy, since the pointer leads to an element that the dismissal
    // itself may remove.
    if (const SecretSuggestion *suggestion = find(id))
        m_services.store.dismissSuggestion(SecretSuggestion(*suggestion));
}

void UnsavedKeysModel::dismissAll(const QStringList &ids)
{
    // Each id is looked up afresh, because the dismissal before it may have altered the list.
    for (const QString &id : ids)
        dismiss(id);
}

QVariantMap UnsavedKeysModel::testState() const
{
    QVariantList rows;
    for (const SecretSuggestion &s : m_rows)
        rows.append(QVariantMap{{QStringLiteral("title"), ScanFindings::detectionTitle(s.detection)},
                                {QStringLiteral("origin"), ScanFindings::originText(s.origin)},
                                {QStringLiteral("fingerprint"), s.id()}});
    // Here dismissAll is the flag for showing the action: false with one row, true with two.
    return {{QStringLiteral("header"), header()},
            {QStringLiteral("dismissAll"), showsDismissAll()},
            {QStringLiteral("rows"), rows}};
}
