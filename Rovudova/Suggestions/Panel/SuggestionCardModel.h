#pragma once

#include "Suggestions/SuggestionCards.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class LanguageSwitcher;
class SuggestionPanel;

// The card on the panel as the window draws it: which card view, its tint and icon, its texts,
// and its buttons. The browser cards' texts are taken when the card is shown; the others' are
// taken again whenever the interface language changes. QML only draws what is here.
//
// QML: view ("browser", "suggestion", "exposure", "diskLow"), tint ("normal", "danger",
// "warn"), icon ("symbol", "symbolOnWhite", "happyMascot", "worriedMascot"), symbol, title,
// detail ("" for none), primary, secondary; press("primary" | "secondary" | "close").
class SuggestionCardModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the suggestion window")
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY contentChanged)
    Q_PROPERTY(QString view READ view NOTIFY contentChanged)
    Q_PROPERTY(QString tint READ tint NOTIFY contentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY contentChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY contentChanged)
    Q_PROPERTY(QString primary READ primary NOTIFY contentChanged)
    Q_PROPERTY(QString secondary READ secondary NOTIFY contentChanged)
public:
    // The panel must outlive the model. The texts are made again at `language`'s switches (not
    // owned); none: they are not.
    explicit SuggestionCardModel(SuggestionPanel &panel, LanguageSwitcher *language = nullptr,
                                 QObject *parent = nullptr);

    // Takes the panel's card again, texts included.
    void refresh();

    bool hasCard() const { return m_content.has_value(); }
    QString view() const;
    QString tint() const;
    QString icon() const;
    QString symbol() const { return m_content ? m_content->symbol : QString(); }
    QString title() const { return m_content ? m_content->title : QString(); }
    QString detail() const { return m_content ? m_content->detail : QString(); }
    QString primary() const { return m_content ? m_content->primary : QString(); }
    QString secondary() const { return m_content ? m_content->secondary : QString(); }
    const std::optional<NoticeContent> &content() const { return m_content; }

    // Unknown names do nothing.
    Q_INVOKABLE void press(const QString &button);

Q_SIGNALS:
    void contentChanged();

private:
    void retranslate();

    SuggestionPanel &m_panel;
    std::optional<NoticeContent> m_content;
};
