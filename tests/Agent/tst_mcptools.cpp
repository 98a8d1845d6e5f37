// The MCP tools that touch no outside system, list_keys and save_key, over a real session, the
// vault store, the bridge's access log and the suggestion panel.

#include "MCPServerFixture.h"

#include <QTest>

namespace {

// A member left Undefined is missing from the arguments altogether, which is not the same as an
// empty string. The parameters are JSON values and not strings so that tests can also pass a
// number or an array.
QJsonObject saveArguments(const QJsonValue &name, const QJsonValue &value, const QJsonValue &note = QJsonValue::Undefined)
{
    QJsonObject arguments;
    if (!name.isUndefined())
        arguments.insert(QStringLiteral("name"), name);
    if (!value.isUndefined())
        arguments.insert(QStringLiteral("value"), value);
    if (!note.isUndefined())
        arguments.insert(QStringLiteral("note"), note);
    return arguments;
}

// The same sentence is expected for a new value, a stored one and a dismissed one. Keeping it in
// one place makes sure the tests compare those answers word for word.
QString offered(const QString &envName)
{
    return QStringLiteral("Offered ") + envName
        + QStringLiteral(" to the user; it is stored only after they confirm in Rovudova.");
}

// Has to look like a real OpenAI key: newValueIsOffered expects detection to find that provider
// with a confidence of at least 0.9.
const QString newKey = QStringLiteral("sk-proj-Abc123Def456Ghi789Jkl012Mno345Pqr678");

} // namespace

// Each test calls a tool as an agent would and then looks at what the call left behind: the reply,
// the store's items and suggestions, the access log, the panel's card and the sounds played. Every
// test and data row starts from a new fixture.
class TestMCPTools : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MCPServerFixture> f;

    // Gives the secret a new id and returns the store's own copy, since later steps such as
    // recording an exposure need the id it is stored under. The secret must be one that the store
    // accepts.
    Secret store(Secret secret)
    {
        secret.id = QUuid::createUuid();
        return *f->store->add(secret);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<MCPServerFixture>(); }
    void cleanup() { f.reset(); }

    void emptyVault()
    {
        const QJsonObject reply = f->callTool(1, "list_keys", {});
        QCOMPARE(toolText(reply), QStringLiteral("No keys in Rovudova yet. Ask the user to add keys in the app."));
        QCOMPARE(isError(reply), false);
    }

    // A vault that cannot be read lists nothing, and says so the same way.
    void unreadableVault()
    {
        f->add(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), newKey);
        // The loaded copy has to go before the file is spoiled; only then does the next call have
        // to read the vault from disk.
        f->store->unload();
        QFile file(f->vaultPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a vault");
        // Closing writes out what is still buffered, so the tool finds the broken content and not
        // an empty file.
        file.close();
        const QJsonObject reply = f->callTool(1, "list_keys", {});
        // The reply is the same as for an empty vault, so this is the check that proves the load
        // really failed.
        QVERIFY(!f->store->loadErrorText().isEmpty());
        QCOMPARE(toolText(reply), QStringLiteral("No keys in Rovudova yet. Ask the user to add keys in the app."));
        QCOMPARE(isError(reply), false);
    }

    void listsEveryKeyWithoutValues()
    {
        // Maps a secret's name to its expected line. The lines are put in order later, from the
        // store's own order, so the secrets can be added here in any order but need different
        // names.
        QHash<QString, QString> lines;
        Secret openAI;
        openAI.name = QStringLiteral("OpenAI prod");
        openAI.envName = QStringLiteral("OPENAI_API_KEY");
        openAI.service = QStringLiteral("openai");
        openAI.kind = SecretKind::apiKey;
        openAI.value = QStringLiteral("sk-proj-listed-value-1");
        openAI.note = QStringLiteral("a note that stays private");
        // The parts are environment name, display name, provider, kind. The provider appears under
        // its proper name, "OpenAI" for the service "openai", and the note does not appear at all.
        lines.insert(store(openAI).name, QStringLiteral("- OPENAI_API_KEY — OpenAI prod · OpenAI · apiKey"));

        // No stored environment name: the derived one; an unknown service: no provider.
        Secret database;
        database.name = QStringLiteral("My DB pass");
        database.service = QStringLiteral("postgres");
        database.kind = SecretKind::password;
        database.value = QStringLiteral("hunter2-database");
        lines.insert(store(database).name, QStringLiteral("- MY_DB_PASS — My DB pass · password"));

        // Only the extra fields with an environment name are named.
        Secret aws;
        aws.name = QStringLiteral("AWS");
        aws.envName = QStringLiteral("AWS_ACCESS_KEY_ID");
        aws.service = QStringLiteral("aws");
        aws.kind = SecretKind::token;
        aws.value = QStringLiteral("AKIALISTEDVALUE0001");
        // Region has no environment name and is left out. Session has one but no value, and is
        // listed all the same: the name alone decides.
        aws.fields = QList<SecretField>{field(QStringLiteral("Secret"), QStringLiteral("AWS_SECRET_ACCESS_KEY"), QStringLiteral("listed/secret")),
                                        field(QStringLiteral("Region"), QString(), QStringLiteral("eu-west-1")),
                                        field(QStringLiteral("Session"), QStringLiteral("AWS_SESSION_TOKEN"), QString())};
        lines.insert(store(aws).name,
                     QStringLiteral("- AWS_ACCESS_KEY_ID — AWS · AWS · token · also exports: AWS_SECRET_ACCESS_KEY, AWS_SESSION_TOKEN"));

        Secret noNames;
        noNames.name = QStringLiteral("Fields without names");
        noNames.envName = QStringLiteral("PLAIN");
        noNames.value = QStringLiteral("plain-value-123");
        noNames.fields = QList<SecretField>{field(QStringLiteral("Note"), QString(), QStringLiteral("x"))};
        // No kind was set, so it is listed as "other", and with no named field the "also exports"
        // part is missing entirely.
        lines.insert(store(noNames).name, QStringLiteral("- PLAIN — Fields without names · other"));

        // Only an active exposure is shouted; an expired key is not.
        Secret leaked;
        leaked.name = QStringLiteral("GitHub");
        leaked.envName = QStringLiteral("GITHUB_TOKEN");
        leaked.service = QStringLiteral("github");
        leaked.kind = SecretKind::token;
        leaked.value = QStringLiteral("ghp_listedLeakedValue0123456789");
        // Replaced by the stored copy, because the exposure is recorded under its id and for the
        // fingerprint of its present value.
        leaked = store(leaked);
        QVERIFY(f->store->recordExposure(leaked.id, QStringLiteral("Claude Code"), QStringLiteral("~/.claude/x.jsonl"),
                                         leaked.fingerprint()));
        lines.insert(leaked.name, QStringLiteral("- GITHUB_TOKEN — GitHub · GitHub · token · ⚠︎ EXPOSED, needs rotation"));
        Secret expired;
        expired.name = QStringLiteral("Old");
        expired.envName = QStringLiteral("OLD_KEY");
        expired.value = QStringLiteral("old-expired-value");
        // Counted from the fixture's clock and not the system's, so the key is expired for the
        // code under test.
        expired.expiresAt = f->clock.now().addDays(-3);
        lines.insert(store(expired).name, QStringLiteral("- OLD_KEY — Old · other"));

        // Puts the expected lines into the order in which the store returns its items, so the test
        // does not depend on how they are sorted.
        QStringList expected;
        for (const Secret &secret : f->store->queries().items())
            expected.append(lines.value(secret.name));
        // An argument the tool does not know must neither fail the call nor change the list.
        const QJsonObject reply = f->callTool(1, "list_keys", QJsonObject{{"ignored", true}});
        QCOMPARE(toolText(reply), QStringLiteral("Keys available (use the env name; values are never returned):\n")
                                      + expected.join(u'\n'));
        QCOMPARE(isError(reply), false);
        for (const Secret &secret : f->store->queries().items()) {
            for (const QString &value : secret.secretValues()) {
                // Very short values would give false alarms: an "x" is found in "exports", and an
                // empty value is found in every text.
                if (value.size() > 5)
                    QVERIFY2(!toolText(reply).contains(value), qPrintable(secret.name));
            }
        }
        // The word occurs only in the note of the first secret, so this shows that notes are not
        // handed out either.
        QVERIFY(!toolText(reply).contains(QStringLiteral("private")));
    }

    void saveKeyNeedsNameAndValue_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::newRow("nothing") << QJsonObject();
        QTest::newRow("no name") << saveArguments(QJsonValue::Undefined, newKey);
        QTest::newRow("name not a string") << saveArguments(5, newKey);
        QTest::newRow("no value") << saveArguments(QStringLiteral("KEY"), QJsonValue::Undefined);
        // An empty value is refused like a missing one. An empty name is not: the row "empty" of
        // environmentNames gets its offer.
        QTest::newRow("empty value") << saveArguments(QStringLiteral("KEY"), QString());
        QTest::newRow("value not a string") << saveArguments(QStringLiteral("KEY"), QJsonArray{newKey});
    }

    void saveKeyNeedsNameAndValue()
    {
        QFETCH(QJsonObject, arguments);
        const QJsonObject reply = f->callTool(2, "save_key", arguments);
        QCOMPARE(toolText(reply), QStringLiteral("`name` and `value` are required"));
        QCOMPARE(isError(reply), true);
        // A refused call must leave no trace: no suggestion, no log entry and no card.
        QVERIFY(f->store->queries().suggestions().isEmpty());
        QVERIFY(f->bridge->log().isEmpty());
        QVERIFY(!f->panel->card());
    }

    void valueAlreadyStored_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("a secret's value") << QStringLiteral("sk-proj-storedValue-0001");
        QTest::newRow("an extra field's value") << QStringLiteral("stored/field/value");
    }

    void valueAlreadyStored()
    {
        QFETCH(QString, value);
        // The value of an extra field counts as stored just as the main value does, so both rows
        // have to end the same way.
        f->add(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-proj-storedValue-0001"),
               {field(QStringLiteral("Secret"), QStringLiteral("OPENAI_ORG"), QStringLiteral("stored/field/value"))});
        const QJsonObject reply = f->callTool(3, "save_key", saveArguments(QStringLiteral("OTHER"), value));
        // The agent learns nothing: the answer is the offer's, word for word.
        QCOMPARE(toolText(reply), offered(QStringLiteral("OTHER")));
        QCOMPARE(isError(reply), false);
        // But nothing is suggested a second time.
        QVERIFY(f->store->queries().suggestions().isEmpty());
        QVERIFY(!f->panel->card());
        // The call is logged even though it led to nothing, under the name the agent gave and not
        // the name the value is stored under.
        QCOMPARE(f->bridge->log().size(), 1);
        QCOMPARE(f->bridge->log().first().name, QStringLiteral("OTHER"));
        QVERIFY(f->sounds.played.isEmpty());
    }

    // The key is not stored: it becomes a suggestion from the agent, shown on the panel.
    void newValueIsOffered()
    {
        // Counted before the call, to show afterwards that the offer added no item to the vault.
        const int itemsBefore = int(f->store->queries().items().size());
        const QJsonObject reply = f->callTool(
            4, "save_key", saveArguments(QStringLiteral("my key-2"), newKey, QStringLiteral("found in ~/app/.env")));
        // The name is turned into an environment name: letters in upper case, the space and the
        // hyphen as underscores, so "my key-2" gives MY_KEY_2.
        QCOMPARE(toolText(reply), offered(QStringLiteral("MY_KEY_2")));
        QCOMPARE(isError(reply), false);
        QCOMPARE(f->store->queries().items().size(), itemsBefore);

        QCOMPARE(f->store->queries().suggestions().size(), 1);
        const SecretSuggestion suggestion = f->store->queries().suggestions().first();
        QCOMPARE(suggestion.origin, SecretSuggestion::Origin(SecretSuggestion::Agent{QStringLiteral("claude")}));
        QCOMPARE(suggestion.detection.value, newKey);
        QCOMPARE(suggestion.detection.envName, QStringLiteral("MY_KEY_2"));
        // Checked first because the next line reads through it.
        QVERIFY(suggestion.detection.provider);
        QCOMPARE(suggestion.detection.provider->id, QStringLiteral("openai"));
        QVERIFY(suggestion.detection.confidence >= 0.9);
        // The order of the notes is fixed: where the key came from stands first and the agent's
        // own note last, with room for the detection's notes in between.
        QCOMPARE(suggestion.detection.notes.first(), QStringLiteral("claude gửi qua MCP"));
        QCOMPARE(suggestion.detection.notes.last(), QStringLiteral("found in ~/app/.env"));

        QVERIFY(f->panel->isVisible());
        QCOMPARE(f->panel->card(), PanelCard(SuggestionCardContent{suggestion, 1}));
        QCOMPARE(f->sounds.played, QStringList{QStringLiteral("Glass")});
        // The full 12 seconds are still left, so showing the card has just started the timer.
        QCOMPARE(f->hideTimer->remaining(), std::chrono::milliseconds(12000));

        QCOMPARE(f->bridge->log().size(), 1);
        const AgentAccess entry = f->bridge->log().first();
        QCOMPARE(entry.name, QStringLiteral("MY_KEY_2"));
        QCOMPARE(entry.allowed, true);
        QCOMPARE(entry.reason, QStringLiteral("Đề nghị lưu key"));
        QCOMPARE(entry.caller, QStringLiteral("claude"));
        // Nobody was asked: an offer hands out nothing.
        QVERIFY(f->authenticator.reasons().isEmpty());
    }

    void environmentNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("envName");
        // An environment name cannot start with a digit, so an underscore is put in front: "2fa
        // token" gives _2FA_TOKEN.
        QTest::newRow("leading digit") << QStringLiteral("2fa token") << QStringLiteral("_2FA_TOKEN");
        // Several marks in a row become a single underscore.
        QTest::newRow("runs of marks") << QStringLiteral("a--b") << QStringLiteral("A_B");
        QTest::newRow("as given") << QStringLiteral("STRIPE_SECRET_KEY") << QStringLiteral("STRIPE_SECRET_KEY");
        // An empty string is still a string, so the call is accepted and the environment name
        // stays empty.
        QTest::newRow("empty") << QString() << QString();
    }

    void environmentNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, envName);
        // Whatever the detection found is replaced, an environment name in the value included.
        const QJsonObject reply = f->callTool(5, "save_key", saveArguments(name, QStringLiteral("GITHUB_TOKEN=") + newKey));
        QCOMPARE(toolText(reply), offered(envName));
        QCOMPARE(f->store->queries().suggestions().first().detection.envName, envName);
        QCOMPARE(f->bridge->log().first().name, envName);
    }

    // The store keeps the first offer of a value; both calls show it and both are logged.
    void sameValueTwice()
    {
        f->callTool(6, "save_key", saveArguments(QStringLiteral("FIRST"), newKey, QStringLiteral("first note")));
        // Hiding the panel and clearing the sounds makes sure that what is checked below comes
        // from the second call and is not left over from the first.
        f->panel->hide();
        f->sounds.played.clear();
        const QJsonObject reply = f->callTool(7, "save_key", saveArguments(QStringLiteral("SECOND"), newKey, QStringLiteral("second")));
        // The answer repeats the name of this call although the store kept FIRST, so the agent
        // cannot tell that the value was offered before.
        QCOMPARE(toolText(reply), offered(QStringLiteral("SECOND")));
        QCOMPARE(f->store->queries().suggestions().size(), 1);
        // Gives null when the panel shows some other kind of card, and the next line catches that
        // before the card is read.
        const auto *card = std::get_if<SuggestionCardContent>(&*f->panel->card());
        QVERIFY(card);
        QCOMPARE(card->suggestion.detection.envName, QStringLiteral("FIRST"));
        QCOMPARE(card->suggestion.detection.notes.last(), QStringLiteral("first note"));
        QVERIFY(f->panel->isVisible());
        QCOMPARE(f->sounds.played, QStringList{QStringLiteral("Glass")});
        QCOMPARE(f->bridge->log().size(), 2);
        // The newest entry comes first in the log.
        QCOMPARE(f->bridge->log().at(0).name, QStringLiteral("SECOND"));
        QCOMPARE(f->bridge->log().at(1).name, QStringLiteral("FIRST"));
    }

    // Offered all the same, but no card: the user said no to this value before, or detection
    // cleaned the value into another one.
    void offersWithoutACard_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("dismissedBefore");
        QTest::newRow("dismissed before") << newKey << true;
        // Spaces and quotes around the key are removed by detection, so the value in the
        // suggestion is no longer the one the agent sent.
        QTest::newRow("changed by detection") << QStringLiteral("  \"") + newKey + QStringLiteral("\"  ") << false;
    }

    void offersWithoutACard()
    {
        QFETCH(QString, value);
        QFETCH(bool, dismissedBefore);
        if (dismissedBefore) {
            // The earlier suggestion came from the clipboard and not from an agent, so this also
            // shows that a dismissal holds for the value, whoever offers it next.
            f->store->suggest(Detection::detect(newKey), SecretSuggestion::Clipboard{});
            f->store->dismissSuggestion(f->store->queries().suggestions().first());
        }
        const QJsonObject reply = f->callTool(8, "save_key", saveArguments(QStringLiteral("KEY"), value));
        QCOMPARE(toolText(reply), offered(QStringLiteral("KEY")));
        QCOMPARE(isError(reply), false);
        QVERIFY(!f->panel->card());
        QVERIFY(f->sounds.played.isEmpty());
        QCOMPARE(f->bridge->log().size(), 1);
        // The two rows differ here: a dismissed value is not suggested again, while the cleaned
        // one does become a suggestion and merely gets no card.
        QCOMPARE(f->store->queries().suggestions().size(), dismissedBefore ? 0 : 1);
    }
};

// Runs without a GUI application, so nothing these tests reach may open a real window, the panel
// included.
QTEST_GUILESS_MAIN(TestMCPTools)
#include "tst_mcptools.moc"
