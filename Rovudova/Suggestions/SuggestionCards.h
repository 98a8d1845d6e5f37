#pragma once

#include "Suggestions/SuggestionPanel.h"

#include <QString>

// What the suggestion panel's cards say and show. Every card is drawn by one layout: a tint,
// an icon at the top left, a bold title, an optional detail, a filled button and a plain one.
// The window's view model reads these; the texts are looked up in the chosen language at each
// call.

// The card's colours: the plain card, the card of leaked keys, the card of a nearly full disk.
enum class NoticeTint { normal, danger, warn };

enum class NoticeIcon {
    symbol,        // a symbol on a soft filled circle (the browser cards)
    symbolOnWhite, // a symbol on a half-transparent white circle (the disk card)
    happyMascot,   // Bé Chốt, happy (a detected key)
    worriedMascot, // Bé Chốt, worried (leaked keys)
};

// Which of the four card views draws it.
enum class NoticeView { browser, suggestion, exposure, diskLow };

struct NoticeContent {
    NoticeView view = NoticeView::browser;
    NoticeTint tint = NoticeTint::normal;
    NoticeIcon icon = NoticeIcon::symbol;
    QString symbol; // the symbol's name for the symbol icons
    QString title;
    QString detail; // none when empty
    QString primary;
    QString secondary;
    friend bool operator==(const NoticeContent &, const NoticeContent &) = default;
};

namespace SuggestionCards {

NoticeContent notice(const PanelCard &card);

// The card's kind in one word: "suggestion", "pairing", "passwordSaved", "savePassword",
// "teamInvite", "diskLow", "downloadedFile", "exposure".
QString kindName(const PanelCard &card);

// The browser cards' texts are looked up once, when the card is shown; the other cards'
// whenever they are drawn, so a language switch reaches them.
bool textsFixedAtShow(const PanelCard &card);

// The title and detail of a detected key's card.
struct Texts {
    QString title;
    QString detail;
    friend bool operator==(const Texts &, const Texts &) = default;
};
Texts suggestionTexts(const SecretSuggestion &suggestion, int total);
// How the key is called: its proposed name, its provider's, its environment name written as
// words ("MY_API_KEY" → "My Api Key"), or its kind's label.
QString keyLabel(const Detection &detection);

// `bytes` for a person, in decimal units with the unit's name, in the chosen language.
QString byteCount(qint64 bytes);

} // namespace SuggestionCards
