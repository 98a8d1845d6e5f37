/*
 * Drives a real SuggestionPanel with made-up values and exposes the SuggestionCardModel that sits
 * on it, so that a gallery page can draw a card without the event behind it. Setting `kind` calls
 * the matching show function of the panel, refreshes the card model and then emits cardChanged.
 * Panel, settings and sounds belong to the sample, so several samples on one page do not share a
 * panel. A language switch repeats the whole showing with the kind in use.
 */
#pragma once

#include "Core/AppLanguage.h"
#include "DesignSystem/DesignSystem.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/Panel/SuggestionCardModel.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/UserDefaults.h"

#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

// One card of the suggestion panel with sample values, as the panel would show it, for the
// gallery's pages: SuggestionSample { kind: "exposure" } gives its view model as `card`. A
// language switch shows the card again.
// Kinds: "suggestion", "agent", "downloaded", "pairing", "passwordSaved", "savePassword",
// "updatePassword", "teamInvite", "diskLow", "downloadedFile", "exposure", "exposureMany".
class SuggestionSample : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY cardChanged)
    Q_PROPERTY(SuggestionCardModel *card READ card NOTIFY cardChanged)
public:
    // The initialisers follow the order of the member declarations: the folder gives the settings
    // their path, settings and sounds go to the panel, and the panel goes to the card model.
    // Reordering the members would hand over objects that are not constructed yet.
    explicit SuggestionSample(QObject *parent = nullptr)
        : QObject(parent)
        , m_defaults(m_dir.filePath(QStringLiteral("settings.json")))
        , m_panel(SuggestionPanel::Services{m_defaults, m_sounds}, std::make_unique<FakeOneShotTimer>())
        , m_card(m_panel, DesignSystem::installedLanguage())
    {
        // A browser card keeps the language it was shown in; the page shows each language's
        // card as a new showing would.
        if (LanguageSwitcher *language = DesignSystem::installedLanguage())
            connect(language, &LanguageSwitcher::languageChanged, this, [this] { setKind(m_kind); });
    }

    QString kind() const { return m_kind; }
    // The address stays the same for the life of the sample; a new kind changes what the model
    // shows, not which model it is. The sample keeps ownership.
    SuggestionCardModel *card() { return &m_card; }

    void setKind(const QString &kind)
    {
        m_kind = kind;
        // Made for every kind, though just "suggestion", "agent" and "downloaded" use it. Those
        // three show the same key and differ in the origin given with it and in the number passed
        // last.
        Detection key;
        key.value = QStringLiteral("sk-proj-galleryValue0123456789abcdefghij");
        key.kind = SecretKind::apiKey;
        key.envName = QStringLiteral("OPENAI_API_KEY");
        key.provider = ServiceProvider{QStringLiteral("openai"), QStringLiteral("OpenAI"), {}, SecretKind::apiKey, {}, {}, {}};
        // An unknown or empty kind matches no branch, so the panel is not told to show anything
        // new. "savePassword" and "updatePassword" differ in one argument: std::nullopt against an
        // optional that holds a default-made Secret, so what counts is that a value is present.
        if (kind == QLatin1String("suggestion"))
            m_panel.showSuggestion(SecretSuggestion{key, SecretSuggestion::Clipboard{}}, 3);
        else if (kind == QLatin1String("agent"))
            m_panel.showSuggestion(SecretSuggestion{key, SecretSuggestion::Agent{QStringLiteral("claude")}}, 1);
        else if (kind == QLatin1String("downloaded"))
            m_panel.showSuggestion(SecretSuggestion{key, SecretSuggestion::DownloadedFile{QStringLiteral("/home/an/Downloads/openai-prod.env")}}, 1);
        else if (kind == QLatin1String("pairing"))
            m_panel.showPairing(QStringLiteral("Chromium"), QStringLiteral("chrome-extension://hplkcmfkgjbnmoapbdmbnlgkkacdppif/"));
        else if (kind == QLatin1String("passwordSaved"))
            m_panel.showPasswordSaved(QStringLiteral("github.com"), QString(), QUuid::createUuid());
        else if (kind == QLatin1String("savePassword"))
            m_panel.showSavePassword(QStringLiteral("github.com"), QStringLiteral("an@example.com"), std::nullopt, [] {});
        else if (kind == QLatin1String("updatePassword"))
            m_panel.showSavePassword(QStringLiteral("github.com"), QStringLiteral("an@example.com"), Secret(), [] {});
        else if (kind == QLatin1String("teamInvite"))
            m_panel.showTeamInvite(QUrl(QStringLiteral("https://cloud.example/share/team")));
        else if (kind == QLatin1String("diskLow"))
            m_panel.showDiskLow(2'345'678'901);
        else if (kind == QLatin1String("downloadedFile"))
            m_panel.showDownloadedFile(QStringLiteral("/home/an/Downloads/openai-prod.env"));
        else if (kind == QLatin1String("exposure"))
            m_panel.showExposure({QStringLiteral("OPENAI_API_KEY")}, {QStringLiteral("zsh history")});
        else if (kind == QLatin1String("exposureMany"))
            m_panel.showExposure({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
                                 {QStringLiteral("zsh history"), QStringLiteral("Claude Code"), QStringLiteral("bash history")});
        // Comes after the show call so that the model takes up the new card before cardChanged
        // makes bindings read it.
        m_card.refresh();
        Q_EMIT cardChanged();
    }

Q_SIGNALS:
    void cardChanged();

private:
    // Declared first and so destroyed last: the folder with the settings file is removed after the
    // settings, panel and card model are gone.
    QTemporaryDir m_dir;
    UserDefaults m_defaults;
    FakeSystemSounds m_sounds;
    SuggestionPanel m_panel;
    SuggestionCardModel m_card;
    QString m_kind;
};
