/*
 * Holds what the value box alone shows, namely the focus, the eye and the generator's popover, and
 * reads the text from a draft it has only const access to. Edits and pastes leave as signals, and
 * the result comes back through the draft's own signals. The three setters emit on a real change
 * only, so a two-way binding settles instead of echoing.
 */
#include "Screens/Vault/EditorValueModel.h"

#include "Detection/ServiceProvider.h"
#include "Model/SecretKind.h"
#include "Screens/Vault/EditorDraft.h"
#include "Support/Localization.h"

#include <algorithm>

EditorValueModel::EditorValueModel(const EditorDraft &draft, QObject *parent)
    : QObject(parent)
    , m_draft(draft)
{
    connect(&draft, &EditorDraft::changed, this, &EditorValueModel::draftChanged);
    connect(&draft, &EditorDraft::textsChanged, this, &EditorValueModel::textsChanged);
}

const QString &EditorValueModel::rawInput() const { return m_draft.rawInput(); }

void EditorValueModel::setValueFocused(bool focused)
{
    if (focused == m_valueFocused)
        return;
    m_valueFocused = focused;
    Q_EMIT valueFocusedChanged();
}

void EditorValueModel::setShowValue(bool shown)
{
    if (shown == m_showValue)
        return;
    m_showValue = shown;
    Q_EMIT showValueChanged();
}

void EditorValueModel::setShowGenerator(bool shown)
{
    if (shown == m_showGenerator)
        return;
    m_showGenerator = shown;
    Q_EMIT showGeneratorChanged();
}

void EditorValueModel::reset()
{
    // All three fields are set before the first signal, so a slot that reads the other two already
    // sees the new form's state.
    m_valueFocused = false;
    m_showValue = false;
    m_showGenerator = false;
    Q_EMIT valueFocusedChanged();
    Q_EMIT showValueChanged();
    Q_EMIT showGeneratorChanged();
}

QString EditorValueModel::valuePlaceholder() const
{
    // The short beginning of an AI provider's key and of a code host's token.
    QStringList parts;
    // A provider missing from the catalogue, or one without a prefix of at most 8 characters, is
    // left out. With prefixes of 12 and 3 characters the second is shown, followed by an ellipsis.
    // The password word is added regardless, so the placeholder is never built from nothing.
    for (const QString &id : {QStringLiteral("openai"), QStringLiteral("github")}) {
        const std::optional<ServiceProvider> provider = ServiceProvider::forID(id);
        if (!provider)
            continue;
        const auto prefix = std::find_if(provider->prefixes.begin(), provider->prefixes.end(),
                                         [](const QString &p) { return p.size() <= 8; });
        if (prefix != provider->prefixes.end())
            parts.append(*prefix + u'…');
    }
    parts.append(Tr::tr("mật khẩu"));
    return parts.join(QStringLiteral(" / "));
}

bool EditorValueModel::showsStrengthBar() const
{
    return m_draft.secret().kind == SecretKind::password && !m_draft.rawInput().isEmpty();
}
