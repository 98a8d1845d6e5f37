/*
 * Turns the panel's current card into the strings QML binds to, and passes button presses back to
 * the panel. refresh() builds a NoticeContent from the card and keeps it as the one state behind
 * the getters; a single signal tells QML that it changed. A press changes nothing here directly:
 * the panel acts, and new content arrives with the next refresh().
 */
#include "Suggestions/Panel/SuggestionCardModel.h"

#include "Core/AppLanguage.h"

SuggestionCardModel::SuggestionCardModel(SuggestionPanel &panel, LanguageSwitcher *language, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
{
    if (language)
        connect(language, &LanguageSwitcher::languageChanged, this, &SuggestionCardModel::retranslate);
    refresh();
}

void SuggestionCardModel::refresh()
{
    std::optional<NoticeContent> content;
    if (m_panel.card())
        content = SuggestionCards::notice(*m_panel.card());
    // Equal content keeps quiet, so refreshing the same card again causes no QML updates.
    if (content == m_content)
        return;
    m_content = std::move(content);
    Q_EMIT contentChanged();
}

void SuggestionCardModel::retranslate()
{
    // A card with fixed texts keeps the language it was shown in: its title stays Vietnamese after
    // a switch to English, until the next refresh().
    if (m_panel.card() && !SuggestionCards::textsFixedAtShow(*m_panel.card()))
        refresh();
}

QString SuggestionCardModel::view() const
{
    if (!m_content)
        return {};
    switch (m_content->view) {
    case NoticeView::browser:
        return QStringLiteral("browser");
    case NoticeView::suggestion:
        return QStringLiteral("suggestion");
    case NoticeView::exposure:
        return QStringLiteral("exposure");
    case NoticeView::diskLow:
        return QStringLiteral("diskLow");
    }
    return {};
}

QString SuggestionCardModel::tint() const
{
    // Without a card this still names a valid tint, while view() and icon() return an empty
    // string.
    if (!m_content)
        return QStringLiteral("normal");
    switch (m_content->tint) {
    case NoticeTint::normal:
        return QStringLiteral("normal");
    case NoticeTint::danger:
        return QStringLiteral("danger");
    case NoticeTint::warn:
        return QStringLiteral("warn");
    }
    return QStringLiteral("normal");
}

QString SuggestionCardModel::icon() const
{
    if (!m_content)
        return {};
    switch (m_content->icon) {
    case NoticeIcon::symbol:
        return QStringLiteral("symbol");
    case NoticeIcon::symbolOnWhite:
        return QStringLiteral("symbolOnWhite");
    case NoticeIcon::happyMascot:
        return QStringLiteral("happyMascot");
    case NoticeIcon::worriedMascot:
        return QStringLiteral("worriedMascot");
    }
    return {};
}

void SuggestionCardModel::press(const QString &button)
{
    if (button == QLatin1String("primary"))
        m_panel.press(CardButton::primary);
    else if (button == QLatin1String("secondary"))
        m_panel.press(CardButton::secondary);
    else if (button == QLatin1String("close"))
        m_panel.press(CardButton::close);
}
