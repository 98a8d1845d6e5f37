#pragma once

#include "AppFixture.h"
#include "Screens/Vault/SecretDetailModel.h"
#include "Support/Localization.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

inline constexpr qint64 day = 24 * 3600;

// The detail page's model over the window's test services: dates in en_US and UTC, timers
// (the team pause, the hiding of a revealed value) the test lets pass, a browser and an
// installer that only record, the application lock over the fake authenticator, and a cy
// tool that is installed or not as the test says. Two teams: "owner/zone-w" (Backend, may
// edit) and "owner/zone-r" (Kế toán, read only).
struct DetailFixture {
    AppFixture app;
    QList<FakeOneShotTimer *> pauses;
    QList<QUrl> opened;
    std::optional<QUrl> hostlessPage;
    std::optional<bool> installAnswer;
    int installs = 0;
    bool cliInstalled = false;
    std::unique_ptr<SecretDetailModel> model;

    DetailFixture()
    {
        app.unlock();
        app.store().upsertTeam(makeTeam(QStringLiteral("zone-w"), QStringLiteral("Backend"), true));
        app.store().upsertTeam(makeTeam(QStringLiteral("zone-r"), QStringLiteral("Kế toán"), false));
        SecretDetailModel::Services services{
            app.store(), app.clipboard, app.toaster, app.router, app.defaults(),
            [this]() -> QCoro::Task<bool> {
                ++installs;
                co_return installAnswer.value_or(false);
            },
            [this] {
                auto timer = std::make_unique<FakeOneShotTimer>();
                pauses.append(timer.get());
                return timer;
            },
            [this](const QUrl &url) { opened.append(url); },
            [this](const QString &service) -> std::optional<QUrl> {
                if (service == QLatin1String("hostless"))
                    return hostlessPage;
                if (service == QLatin1String("openai"))
                    return QUrl(QStringLiteral("https://platform.openai.com/api-keys"));
                return std::nullopt;
            },
            QStringLiteral("en_US"),
            QTimeZone::utc(),
            [this](QString reason) { return app.lock.authenticate(std::move(reason)); },
            [this] { return cliInstalled; },
            nullptr,
            &app.language};
        model = std::make_unique<SecretDetailModel>(std::move(services));
    }

    QDateTime now() const { return app.vault.clock.now(); }
    Secret show(Secret secret)
    {
        const Secret stored = *app.store().add(std::move(secret));
        model->setSecretId(stored.id.toString(QUuid::WithoutBraces));
        return stored;
    }
    Secret stored() { return *app.store().queries().secretWithID(QUuid::fromString(model->secretId())); }
    void expose(const Secret &secret, const QString &source = QStringLiteral("Claude Code"))
    {
        app.store().recordExposure(secret.id, source, QStringLiteral("~/.claude/x.jsonl"), secret.fingerprint());
    }
    QString banner() const { return L10n::fill(model->bannerText(), model->bannerArgs()); }
    static const QMimeData *board() { return QGuiApplication::clipboard()->mimeData(); }
    static bool concealed() { return board() && board()->data("x-kde-passwordManagerHint") == "secret"; }
};

// An API key "OpenAI production" named OPENAI_API_KEY, personal unless a team is given.
inline Secret key(SecretKind kind = SecretKind::apiKey, std::optional<QString> team = std::nullopt)
{
    Secret s = makeSecret(QStringLiteral("OpenAI production"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0007"), std::move(team));
    s.kind = kind;
    s.envName = QStringLiteral("OPENAI_API_KEY");
    return s;
}
