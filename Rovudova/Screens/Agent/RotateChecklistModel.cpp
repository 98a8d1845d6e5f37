/*
 * Keeps a list of one team's keys, each marked rotated or not, in step with the vault store, and
 * remembers which key's rotate sheet is open. Each itemsChanged from the store leads to refresh(),
 * which derives the rows again, compares them with the held ones and announces a difference.
 * Counts and texts are computed from the held rows when read, so changed() is the one signal they
 * need. startRotate() and rotateDone() move the open key, and refresh() ends it too when that key
 * leaves the team.
 */
#include "Screens/Agent/RotateChecklistModel.h"

#include "Core/AppLanguage.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"

RotateChecklistModel::RotateChecklistModel(VaultStore &store, QString teamID, QString memberName, QDateTime since,
                                           LanguageSwitcher *language, QObject *parent)
    : QObject(parent), m_store(store), m_teamID(std::move(teamID)), m_memberName(std::move(memberName)),
      m_since(std::move(since))
{
    // Filled directly rather than through refresh(): no one can be connected yet, so there is no
    // change to announce.
    m_rows = derive(m_store.queries().teamSecrets(m_teamID), m_since);
    connect(&m_store, &VaultStore::itemsChanged, this, &RotateChecklistModel::refresh);
    // A language switch leaves the rows as they are; changed() just makes the bindings read the
    // translated texts again.
    if (language)
        connect(language, &LanguageSwitcher::languageChanged, this, &RotateChecklistModel::changed);
}

RotateChecklistModel::~RotateChecklistModel() = default;

QList<RotateChecklistModel::Row> RotateChecklistModel::derive(const QList<Secret> &teamKeys, const QDateTime &since)
{
    QList<Row> rows;
    rows.reserve(teamKeys.size());
    // The bound is inclusive: with the removal at 10:00:00, a key rotated at 09:59:59 is still
    // open and one rotated at 10:00:00 counts as done.
    for (const Secret &key : teamKeys)
        rows.append(Row{key.id, key.name, key.envName, key.rotatedAt >= since});
    return rows;
}

void RotateChecklistModel::refresh()
{
    QList<Row> rows = derive(m_store.queries().teamSecrets(m_teamID), m_since);
    bool rotatingGone = false;
    // Looked up before the move below, which leaves the local rows without usable content.
    if (!m_rotating.isNull())
        rotatingGone = std::none_of(rows.cbegin(), rows.cend(), [this](const Row &row) { return row.id == m_rotating; });
    // The store's signal covers the whole vault, so a change that leaves this team's rows equal is
    // not announced.
    if (rows != m_rows) {
        m_rows = std::move(rows);
        Q_EMIT changed();
    }
    // A key deleted or moved out while its rotate sheet shows takes the sheet with it.
    if (rotatingGone)
        rotateDone();
}

QVariant RotateChecklistModel::rows() const
{
    QVariantList list;
    list.reserve(m_rows.size());
    for (const Row &row : m_rows) {
        // The method is const, but QML needs a plain pointer to call back into the model, hence
        // the cast.
        list.append(QVariantMap{{QStringLiteral("host"), QVariant::fromValue(const_cast<RotateChecklistModel *>(this))},
                                {QStringLiteral("id"), row.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("envName"), row.envName},
                                {QStringLiteral("rotated"), row.rotated}});
    }
    return list;
}

int RotateChecklistModel::rotatedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.rotated; }));
}

QString RotateChecklistModel::subtitle() const
{
    // With two of five keys rotated this ends in "2/5 key đã rotate"; the casts match the %lld
    // places.
    return Tr::text("%@ đã thấy · %lld/%lld key đã rotate", m_memberName, qlonglong(rotatedCount()), qlonglong(total()));
}

QString RotateChecklistModel::explanation() const
{
    return Tr::text("%@ không còn nhận key mới. Nhưng key cũ họ đã biết vẫn dùng được cho tới khi bạn đổi ở trang nhà "
                    "cung cấp.",
                    m_memberName);
}

std::optional<QUuid> RotateChecklistModel::rotating() const
{
    if (m_rotating.isNull())
        return std::nullopt;
    return m_rotating;
}

QString RotateChecklistModel::rotatingText() const
{
    return m_rotating.isNull() ? QString() : m_rotating.toString(QUuid::WithoutBraces);
}

void RotateChecklistModel::startRotate(const QString &id)
{
    // Text that is no UUID parses to a null one and is dropped here, as is a second press for the
    // key already open.
    const QUuid key(id);
    if (key.isNull() || key == m_rotating)
        return;
    if (std::none_of(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) { return row.id == key; }))
        return;
    m_rotating = key;
    Q_EMIT rotatingChanged();
}

void RotateChecklistModel::rotateDone()
{
    if (m_rotating.isNull())
        return;
    m_rotating = QUuid();
    Q_EMIT rotatingChanged();
}

QVariantMap RotateChecklistModel::testState() const
{
    QVariantList rows;
    for (const Row &row : m_rows)
        rows.append(QVariantMap{{QStringLiteral("name"), row.name}, {QStringLiteral("rotated"), row.rotated}});
    return {{QStringLiteral("member"), m_memberName},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("rotated"), rotatedCount()},
            {QStringLiteral("total"), total()},
            {QStringLiteral("mood"), allRotated() ? QStringLiteral("proud") : QStringLiteral("worried")},
            {QStringLiteral("subtitle"), subtitle()},
            {QStringLiteral("footer"), allRotated() ? Tr::tr("Xong") : Tr::tr("Để sau")},
            {QStringLiteral("rotating"), rotatingText()}};
}
