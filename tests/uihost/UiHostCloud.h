/*
 * Turns the text after `cloud` into an account, sync or team operation and hands the JSON result
 * to the answer callback. Reports, `put` and usage errors are answered before command() returns;
 * the other operations run as coroutines that answer later. Those aimed at an existing team go
 * through onTeam(), which looks the team up by name, and answering(), which turns a thrown
 * exception into an error object. Callbacks set on CloudSync collect toasts and notices in two
 * arrays, which state() reports and empties. The callbacks and coroutines use `this`, so the
 * object must still exist whenever one of them runs.
 */
#pragma once

// The UI test host's `cloud` commands: the account, the teams and keys sync brought, the team
// notices posted since the last look, and the team operations a person starts from the team
// screens, through the application's team service.

#include "App/AppRouter.h"
#include "App/TeamServiceJoiner.h"
#include "Cloud/CloudTypes.h"
#include "Core/Toaster.h"
#include "Model/Fingerprint.h"
#include "Model/Secret.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Sync/CloudAccount.h"
#include "Sync/CloudSync.h"
#include "Sync/ParticipantText.h"
#include "Sync/TeamService.h"
#include "Vault/VaultStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>

class UiHostCloud {
public:
    using Answer = std::function<void(const QJsonObject &)>;

    // The toaster is not kept as a member: the toast callback captures it by reference, so it must
    // live as long as sync may call that callback.
    UiHostCloud(CloudSync &sync, CloudAccount &account, TeamService &teams, VaultStore &store, AppRouter &router,
                Toaster &toaster, Answer answer, std::function<QJsonObject()> syncState)
        : m_sync(sync), m_account(account), m_teams(teams), m_joiner(teams), m_store(store), m_router(router),
          m_answer(std::move(answer)), m_syncState(std::move(syncState))
    {
        // Sync's toasts last a moment on screen: `cloud` keeps them until asked.
        m_sync.setToast([this, &toaster](const QString &text, const QString &icon) {
            m_toasts.append(QJsonObject{{QString::fromUtf8("text"), text}, {QString::fromUtf8("icon"), icon}});
            // Passed on as well as recorded, so the window still shows the toast.
            toaster.show(text, icon);
        });
        // A notice is only recorded here, nothing is shown. The second argument is dropped; the
        // title is worded from the team's name.
        m_sync.setNotify([this](const QString &teamName, const QString &, const QString &body) {
            m_notices.append(QJsonObject{{QString::fromUtf8("title"), Tr::text("Nhóm %@", teamName)},
                                         {QString::fromUtf8("body"), body}});
        });
    }

    // `cloud` and `cloud OP …`; each answers once, the operations when they end.
    void command(const QString &argument)
    {
        // "invite Ops an manager" gives op "invite", rest "Ops an manager" and three words.
        const QString op = argument.section(QLatin1Char(' '), 0, 0);
        const QString rest = argument.section(QLatin1Char(' '), 1).trimmed();
        // Doubled spaces yield no empty words. A name with a space counts as two words, so only
        // create-team, which takes the whole rest, can use one; the other operations reach teams
        // with one-word names.
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The conditions below check the word count and role along with the operation, so a known
        // operation with wrong arguments falls through to the usage error.
        if (op.isEmpty())
            m_answer(state());
        else if (op == QLatin1String("sync"))
            Async::start(syncPass());
        else if (op == QLatin1String("make-code"))
            Async::start(answering(makeCode()));
        else if (op == QLatin1String("create-team") && !rest.isEmpty())
            Async::start(answering(createTeam(rest)));
        else if (op == QLatin1String("invite") && words.size() == 3 && isRole(words.at(2)))
            onTeam(words.at(0), [=, this](Team team) { return invite(team, words.at(1), words.at(2) == QLatin1String("manager")); });
        else if (op == QLatin1String("link") && words.size() == 1)
            onTeam(words.at(0), [this](Team team) { return link(team); });
        else if (op == QLatin1String("join") && words.size() == 1)
            Async::start(join(QUrl(words.at(0))));
        else if (op == QLatin1String("role") && words.size() == 3 && isRole(words.at(2)))
            onTeam(words.at(0), [=, this](Team team) { return setRole(team, words.at(1), words.at(2) == QLatin1String("manager")); });
        else if (op == QLatin1String("delete-team") && words.size() == 1)
            onTeam(words.at(0), [this](Team team) { return deleteTeam(team); });
        else if (op == QLatin1String("put") && (words.size() == 2 || words.size() == 3))
            m_answer(put(words.at(0), words.at(1), words.size() == 3 ? words.at(2) : QString()));
        else
            m_answer({{QString::fromUtf8("error"),
                       QString::fromUtf8("usage: cloud [sync|make-code|create-team NAME|invite TEAM CONTACT manager|member|"
                                      "link TEAM|join URL|role TEAM CONTACT manager|member|delete-team TEAM|"
                                      "put NAME VALUE [TEAM]]")}});
    }

    // Reading has a side effect: a second call straight after the first reports no notifications
    // and no toasts.
    QJsonObject state()
    {
        // Indexed by the numeric value of the account's key state, so the order must match that
        // enum: 1 gives "waitingForCode". A value outside the list gives an empty string.
        static const QStringList keyStates{QString::fromUtf8("ready"), QString::fromUtf8("waitingForCode"), QString::fromUtf8("noKey")};
        QJsonArray teams;
        for (const Team &team : m_store.queries().teams()) {
            teams.append(QJsonObject{{QString::fromUtf8("name"), team.name},
                                     {QString::fromUtf8("key"), team.id()},
                                     {QString::fromUtf8("role"), team.roleLabel()},
                                     {QString::fromUtf8("isOwner"), team.isOwner},
                                     {QString::fromUtf8("canEdit"), team.canEdit}});
        }
        QJsonArray keys;
        for (const Secret &secret : m_store.queries().items()) {
            // A key whose team the store does not find is reported with a null team, just like a
            // personal one.
            const std::optional<Team> team = secret.team ? m_store.queries().teamForKey(*secret.team) : std::nullopt;
            keys.append(QJsonObject{{QString::fromUtf8("name"), secret.name},
                                    {QString::fromUtf8("team"), team ? QJsonValue(team->name) : QJsonValue()},
                                    {QString::fromUtf8("fingerprint"), shortFingerprint(secret.value)}});
        }
        QJsonObject answer{
            {QString::fromUtf8("sync"), m_syncState()},
            {QString::fromUtf8("account"),
             QJsonObject{{QString::fromUtf8("signedIn"), m_account.signedIn()},
                         {QString::fromUtf8("name"), m_account.accountName()},
                         {QString::fromUtf8("keyState"), keyStates.value(int(m_account.keyState()))}}},
            {QString::fromUtf8("teams"), teams},
            {QString::fromUtf8("keys"), keys},
            {QString::fromUtf8("notifications"), m_notices},
            {QString::fromUtf8("toasts"), m_toasts},
        };
        // The answer already holds its own copy of both arrays, so they are emptied only after it
        // is built.
        m_notices = {};
        m_toasts = {};
        return answer;
    }

private:
    // Case-sensitive. Since command() lets only these two words through, comparing with "manager"
    // alone is enough there to tell the roles apart.
    static bool isRole(const QString &word)
    {
        return word == QLatin1String("manager") || word == QLatin1String("member");
    }

    // Needs the exception by reference, so that the casts still see its real type. Only a cloud
    // error adds its numeric "code"; an exception of neither type gives its what() text.
    static QJsonObject failure(const std::exception &error)
    {
        if (const auto *team = dynamic_cast<const TeamService::Error *>(&error))
            return {{QString::fromUtf8("error"), team->localizedDescription()}};
        if (const auto *cloud = dynamic_cast<const ck::CloudError *>(&error))
            return {{QString::fromUtf8("error"), cloud->localizedDescription()}, {QString::fromUtf8("code"), int(cloud->code())}};
        return {{QString::fromUtf8("error"), QString::fromUtf8(error.what())}};
    }

    // Exact, case-sensitive match. If two teams share a name, the first in the store's order is
    // taken.
    std::optional<Team> teamNamed(const QString &name) const
    {
        for (const Team &team : m_store.queries().teams()) {
            if (team.name == name)
                return team;
        }
        return std::nullopt;
    }

    // The report is taken after the pass, so toasts and notices posted during it are in this
    // answer and gone from the next.
    QCoro::Task<> syncPass()
    {
        co_await m_sync.syncNow();
        m_answer(state());
    }

    // Answers with what the operation gives, or with its failure.
    QCoro::Task<> answering(QCoro::Task<QJsonObject> operation)
    {
        try {
            // An exception thrown in the operation is kept in its task and rethrown by this
            // co_await, which therefore has to stay inside the try.
            m_answer(co_await std::move(operation));
        } catch (const std::exception &error) {
            m_answer(failure(error));
        }
    }

    // An operation on the team of that name, answered; no such team: answered at once.
    void onTeam(const QString &name, const std::function<QCoro::Task<QJsonObject>(Team)> &operation)
    {
        // The operation is called while the caller's lambda still exists. The coroutines it starts
        // take the team and texts by value, so they keep their own copies after this method
        // returns.
        if (const std::optional<Team> team = teamNamed(name))
            Async::start(answering(operation(*team)));
        else
            m_answer(noTeam(name));
    }

    static QJsonObject ok() { return {{QString::fromUtf8("ok"), true}}; }
    static QJsonObject noTeam(const QString &name) { return {{QString::fromUtf8("error"), QString::fromUtf8("no team named %1").arg(name)}}; }

    QCoro::Task<QJsonObject> makeCode()
    {
        const std::optional<QString> code = co_await m_account.makeRecoveryCode();
        co_return code ? QJsonObject{{QString::fromUtf8("code"), *code}}
                       : QJsonObject{{QString::fromUtf8("error"), QString::fromUtf8("no code: refused, or no key here")}};
    }

    QCoro::Task<QJsonObject> createTeam(QString name)
    {
        const Team team = co_await m_teams.createTeam(name);
        co_return QJsonObject{{QString::fromUtf8("ok"), true}, {QString::fromUtf8("key"), team.id()}};
    }

    QCoro::Task<QJsonObject> invite(Team team, QString contact, bool asManager)
    {
        co_await m_teams.invite(contact, asManager, team);
        co_return ok();
    }

    QCoro::Task<QJsonObject> link(Team team)
    {
        // A share without a URL answers with an empty "link", not with an error.
        const ck::SharePtr share = co_await m_teams.fetchShare(team);
        co_return QJsonObject{{QString::fromUtf8("link"), share->url() ? share->url()->toString() : QString()}};
    }

    // As the invitation card's "Vào nhóm" does: the router's join with the team service's.
    QCoro::Task<> join(QUrl url)
    {
        // Keeps the result for the answer, as the router's join is awaited here without using a
        // value from it.
        std::optional<Result<Team>> outcome;
        // This lambda is a coroutine that reads its captures through the closure, so it must
        // remain a named local: join()'s frame keeps it, `url` and `outcome` alive until the
        // router is done.
        auto accept = [&]() -> QCoro::Task<Result<Team>> {
            Result<Team> result = co_await m_joiner.join(url);
            outcome = result;
            co_return result;
        };
        co_await m_router.joinTeam(accept());
        // Two checks: whether a result was stored at all, then whether that result is a success.
        if (outcome && *outcome)
            m_answer({{QString::fromUtf8("ok"), true}, {QString::fromUtf8("name"), (*outcome)->name},
                      {QString::fromUtf8("role"), (*outcome)->roleLabel()}});
        else
            m_answer({{QString::fromUtf8("error"), outcome ? outcome->errorMessage() : QString::fromUtf8("no answer")}});
    }

    // What the team screen's role menu does: the person's permission in the share, saved.
    QCoro::Task<QJsonObject> setRole(Team team, QString contact, bool asManager)
    {
        const ck::SharePtr share = co_await m_teams.fetchShare(team);
        ck::ParticipantPtr person;
        for (const ck::ParticipantPtr &participant : share->participants()) {
            // A participant without a contact compares as an empty text and never matches, because
            // command() passes no empty words. With several matches the last one is used.
            if (ParticipantText::contact(*participant).value_or(QString()).compare(contact, Qt::CaseInsensitive) == 0)
                person = participant;
        }
        if (!person)
            co_return QJsonObject{{QString::fromUtf8("error"), QString::fromUtf8("nobody with that contact in the share")}};
        // Changes only the share object held here; the save below sends it on.
        person->setPermission(asManager ? ck::ParticipantPermission::ReadWrite : ck::ParticipantPermission::ReadOnly);
        const ck::SharePtr saved = co_await m_teams.saveShare(share, team);
        // Told only after the save succeeded, and with the share that the save returned; a save
        // that throws skips this.
        m_teams.shareSaved(saved, team);
        co_return ok();
    }

    QCoro::Task<QJsonObject> deleteTeam(Team team)
    {
        // No ownership check is made here; the choice between deleting and leaving is left to the
        // team service.
        co_await m_teams.deleteOrLeave(team);
        co_return ok();
    }

    // A key of that name (in that team, or personal) gets the value; a new one is made.
    QJsonObject put(const QString &name, const QString &value, const QString &teamName)
    {
        // Stays empty for the personal vault. An unknown team name returns below before anything
        // is written.
        std::optional<QString> teamKey;
        if (!teamName.isEmpty()) {
            const std::optional<Team> team = teamNamed(teamName);
            if (!team)
                return noTeam(teamName);
            teamKey = team->id();
        }
        for (const Secret &secret : m_store.queries().items()) {
            // Both name and place must match: two empty team keys are equal, so a personal TOKEN
            // is found for `put TOKEN x`, while a TOKEN in a team is left alone.
            if (secret.name == name && secret.team == teamKey) {
                // Copied whole, so the id, team, environment name and other fields stay as they
                // were and only the value changes.
                Secret changed = secret;
                changed.value = value;
                return m_store.update(changed) ? ok()
                                               : QJsonObject{{QString::fromUtf8("error"), QString::fromUtf8("not stored")}};
            }
        }
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = name;
        // A new key uses the given name as its environment name too.
        secret.envName = name;
        secret.value = value;
        secret.team = teamKey;
        return m_store.add(secret) ? ok()
                                   : QJsonObject{{QString::fromUtf8("error"), QString::fromUtf8("not stored")}};
    }

    CloudSync &m_sync;
    CloudAccount &m_account;
    TeamService &m_teams;
    // A member and not a local of join(), so it is still there while a join is suspended.
    TeamServiceJoiner m_joiner;
    VaultStore &m_store;
    AppRouter &m_router;
    Answer m_answer;
    std::function<QJsonObject()> m_syncState;
    QJsonArray m_notices;
    QJsonArray m_toasts;
};
