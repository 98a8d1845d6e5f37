/*
 * Turns the draft's applied detection and suggestion into texts and icons, and looks for another
 * stored key with the draft's value. The texts are worked out from the draft on each read, while
 * the duplicate's name is cached in m_duplicate. The search uses an index from canonical value to
 * positions in the store's list, built when first needed. Only a store change reruns the search
 * from here, so updateDuplicate() must be called after the draft's value changes.
 */
#include "Screens/Vault/EditorDetectionModel.h"

#include "Detection/ServiceProvider.h"
#include "Model/SecretKind.h"
#include "Screens/Vault/EditorDraft.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"

#include <QFileInfo>

#include <algorithm>

EditorDetectionModel::EditorDetectionModel(const EditorDraft &draft, VaultStore &store, QObject *parent)
    : QObject(parent)
    , m_draft(draft)
    , m_store(store)
{
    connect(&draft, &EditorDraft::detectionChanged, this, &EditorDetectionModel::detectionChanged);
    connect(&store, &VaultStore::itemsChanged, this, [this] {
        // The index holds positions in the store's list, so it is marked stale before the search
        // runs; an old position could point at another key or past the end.
        m_valuePlacesValid = false;
        updateDuplicate();
    });
}

bool EditorDetectionModel::showsDetection() const
{
    return !m_draft.isEditing() && m_draft.detection().has_value();
}

QString EditorDetectionModel::detectionTitle() const
{
    const std::optional<Detection> &detection = m_draft.detection();
    if (!detection)
        return {};
    if (const std::optional<ServiceProvider> &provider = detection->provider)
        return Tr::text("Nhận diện: %@ · %@", provider->name, provider->envName);
    return Tr::text("Loại: %@", SecretKinds::label(detection->kind));
}

QString EditorDetectionModel::detectionIcon() const
{
    const std::optional<Detection> &detection = m_draft.detection();
    return detection && detection->provider ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("wand.and.stars");
}

QStringList EditorDetectionModel::detectionNotes() const
{
    const std::optional<Detection> &detection = m_draft.detection();
    if (!detection)
        return {};
    // The editor's own notes are worded when read, in the language of the moment.
    QStringList notes = detection->notes;
    if (const std::optional<QString> &split = m_draft.splitName())
        notes.prepend(Detection::splitNote(*split));
    // Prepended last, so the merge note comes first, then the split note, then the detection's own
    // notes.
    if (const qsizetype merged = m_draft.mergedCount(); merged > 0)
        notes.prepend(Tr::count("Đã gộp %n giá trị thành một key", nullptr, qint64(merged)));
    return notes;
}

QVariantMap EditorDetectionModel::originLine() const
{
    const std::optional<SecretSuggestion> &suggestion = m_draft.suggestion();
    if (m_draft.isEditing() || !suggestion)
        return {};
    if (const auto *history = std::get_if<SecretSuggestion::AgentHistory>(&suggestion->origin)) {
        return {{QStringLiteral("text"), Tr::text("Tìm thấy trong %@: %@. Key này đã lộ — nên rotate sau khi lưu.",
                                                  history->source, history->location)},
                {QStringLiteral("icon"), QStringLiteral("exclamationmark.triangle.fill")},
                {QStringLiteral("danger"), true}};
    }
    // Only the last part of the path is shown: a/b/key.json reads as key.json.
    if (const auto *file = std::get_if<SecretSuggestion::DownloadedFile>(&suggestion->origin)) {
        return {{QStringLiteral("text"),
                 Tr::text("Tệp %@ đang nằm trong Downloads — sau khi lưu, Rovudova sẽ hỏi xoá tệp.",
                          QFileInfo(file->path).fileName())},
                {QStringLiteral("icon"), QStringLiteral("arrow.down.circle")},
                {QStringLiteral("danger"), false}};
    }
    return {};
}

namespace {

// Values compare as canonically equivalent text; plain ASCII is its own canonical form.
QString canonical(const QString &value)
{
    const bool ascii = std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80; });
    // An é stored as one code point and an é typed as e plus a combining accent become the same
    // text here, so they meet in the index.
    return ascii ? value : value.normalized(QString::NormalizationForm_C);
}

} // namespace

std::optional<Secret> EditorDetectionModel::duplicateOf() const
{
    const Secret &draft = m_draft.secret();
    // An empty value is never a duplicate; the index leaves empty stored values out as well.
    if (draft.value.isEmpty())
        return std::nullopt;
    const QList<Secret> &items = m_store.queries().items();
    if (!m_valuePlacesValid) {
        m_valuePlaces.clear();
        m_valuePlaces.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).value.isEmpty())
                continue;
            // A value not met before gets an entry with both places at -1. The scan runs in list
            // order, so values A, B, A, A give A the places 0 and 2 and B the places 1 and -1; the
            // fourth item is not recorded.
            ValuePlaces &places = m_valuePlaces[canonical(items.at(i).value)];
            if (places.first < 0)
                places.first = i;
            else if (places.second < 0)
                places.second = i;
        }
        m_valuePlacesValid = true;
    }
    const auto places = m_valuePlaces.constFind(canonical(draft.value));
    if (places == m_valuePlaces.constEnd())
        return std::nullopt;
    // The draft's own key, when stored, is one of the first two.
    for (const qsizetype i : {places->first, places->second}) {
        // With A at places 0 and 2, a draft that is item 0 gets item 2, and a draft with an id not
        // in the list gets item 0. Two places are enough only while ids in the list are unique.
        if (i >= 0 && items.at(i).id != draft.id)
            return items.at(i);
    }
    return std::nullopt;
}

void EditorDetectionModel::updateDuplicate()
{
    const std::optional<Secret> other = duplicateOf();
    std::optional<QString> name = other ? std::optional(other->name) : std::nullopt;
    // Only names are compared, so moving from one duplicate to another of the same name emits
    // nothing; the properties would read the same.
    if (name == m_duplicate)
        return;
    m_duplicate = std::move(name);
    Q_EMIT duplicateChanged();
}
