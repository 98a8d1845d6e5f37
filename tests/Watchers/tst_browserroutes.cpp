// The browser bridge's pairing and routes, on fake clocks: the rate limit on the wall clock,
// the pairing card's time-out on its own timer, the token check, the password routes over a
// vault store in a temporary folder, and the locked application.

#include "BrowserBridgeFixture.h"
#include "Support/Async.h"
#include "Support/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The origin that begin(), post() and pairAllowed() use when a test names none, so a token from a
// plain pairAllowed() belongs to this one. The second origin plays another extension that must not
// share that token.
const QString extension = QStringLiteral("chrome-extension://abcdefghijklmnop");
const QString otherExtension = QStringLiteral("moz-extension://4b1d3c2e-0000-4000-8000-000000000000");

// One reply, cut down to what the tests compare. A status of 0 means that no reply came in time or
// that its status could not be read, so it never passes for a real HTTP status.
struct Answer {
    int status = 0;
    QJsonObject body;
};

// The meeting point of a test and the coroutine that serves its request. It is shared, so the
// coroutine can still write here after a test has stopped waiting. An empty `answer` means that
// the route has not replied yet.
struct Pending {
    std::optional<Answer> answer;
};

// The tests compare the whole object with this one, so an extra key beside "error" fails them too.
QJsonObject errorBody(const char *word)
{
    return QJsonObject{{QStringLiteral("error"), QString::fromLatin1(word)}};
}

// Takes the raw bytes of an HTTP/1.1 reply apart by position, without a real parser.
Answer parse(const QByteArray &reply)
{
    // The body starts four bytes after the blank line's "\r\n\r\n". Without that separator `end`
    // is -1, the text is cut from its fourth byte, and what is left of a status line is no JSON,
    // so the body comes out empty.
    const qsizetype end = reply.indexOf("\r\n\r\n");
    // "HTTP/1.1 " takes nine characters, so the three from index 9 are the status: "HTTP/1.1 200
    // OK" gives 200. Text that is no number gives 0.
    return Answer{reply.mid(9, 3).toInt(), QJsonDocument::fromJson(reply.mid(end + 4)).object()};
}

// The request and `out` are taken by value because the coroutine may be suspended long after
// begin() has returned, when a reference to its locals would dangle. The bridge is a plain
// pointer, so it has to outlive a request that is still waiting.
QCoro::Task<> runRoute(BrowserBridge *bridge, HTTPRequest request, std::shared_ptr<Pending> out)
{
    const QByteArray reply = co_await bridge->route(std::move(request));
    out->answer = parse(reply);
}

// Builds an item without storing it; add() does that. `site` is kept exactly as given, which lets
// tests store a website with capitals, a scheme or a port.
Secret website(const QString &name, const QString &site, const QString &value, SecretKind kind = SecretKind::password,
               std::optional<QString> account = std::nullopt)
{
    Secret s = makeSecret(name, value);
    s.kind = kind;
    s.website = site;
    s.account = std::move(account);
    return s;
}

} // namespace

// Every private slot without a `_data` ending is a test, apart from init() and cleanup(); a slot
// with that ending feeds rows to the test of the same name. Requests go straight to the bridge's
// route(), and the user's part is played by answering the prompt, pressing the panel's card or
// setting the fake authenticator. The clock and the pairing timer move only when a test advances
// them.
class TestBrowserRoutes : public QObject {
    Q_OBJECT

private:
    // Made anew by init() for each test and each data row, so pairings, items and the clock's time
    // do not carry over from one to the next.
    std::unique_ptr<BrowserBridgeFixture> f;

    // Looks the bridge up on every call, so a test that calls restartBridge() goes on with the
    // bridge the fixture holds now. A reference kept across the restart would not.
    BrowserBridge &bridge() { return *f->bridge; }

    // Starts a POST (or another method) and gives what will hold its answer.
    std::shared_ptr<Pending> begin(const QString &path, const QJsonObject &body, const QString &origin = extension,
                                   const std::optional<QString> &authorization = std::nullopt,
                                   const QString &method = QStringLiteral("POST"))
    {
        // The tests look at isPairPending() right after begin(), so they count on the route having
        // run up to its first wait by the time this returns. A route that needs nobody may already
        // have filled the answer.
        HTTPRequest request;
        request.method = method;
        request.path = path;
        request.headers.insert(QStringLiteral("origin"), origin);
        if (authorization)
            request.headers.insert(QStringLiteral("authorization"), *authorization);
        // An empty object is still sent as "{}", so the route gets a JSON body even when a test
        // passes nothing.
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        auto pending = std::make_shared<Pending>();
        Async::start(runRoute(f->bridge.get(), request, pending));
        return pending;
    }

    // A request that does not wait for the user.
    Answer post(const QString &path, const QJsonObject &body, const QString &origin = extension,
                const std::optional<QString> &authorization = std::nullopt)
    {
        // Runs the event loop for up to 5 real seconds if the reply is not there at once. On a
        // time-out the caller gets a default Answer with status 0, which fails its comparison
        // instead of hanging the test.
        const auto pending = begin(path, body, origin, authorization);
        if (!pending->answer)
            QTest::qWaitFor([&] { return pending->answer.has_value(); }, 5000);
        return pending->answer.value_or(Answer{});
    }

    // Pairs `origin` with the user's yes; the token.
    QString pairAllowed(const QString &origin = extension, const QJsonObject &body = {})
    {
        // Call this with no prompt waiting: the check below would see an older prompt and the yes
        // would go to that one. A request refused before it reaches the user leaves nothing
        // pending and gives an empty token.
        const auto pending = begin(QStringLiteral("/pair"), body, origin);
        if (!bridge().isPairPending())
            return {};
        bridge().answerPair(true);
        QTest::qWaitFor([&] { return pending->answer.has_value(); }, 5000);
        // The next pairing is let through.
        f->clock.advanceSeconds(10);
        // Every failure comes back as an empty string. Note for tests on dates: by now the clock
        // is 10 s past the moment of the pairing.
        if (!pending->answer || pending->answer->status != 200)
            return {};
        return pending->answer->body.value(QLatin1String("token")).toString();
    }

    // `body` is a copy, so the caller's object stays as it was. A "token" already in it is
    // replaced.
    QJsonObject withToken(const QString &token, QJsonObject body = {})
    {
        body.insert(QStringLiteral("token"), token);
        return body;
    }

    // The store's result is dereferenced at once, so this is for items the store is sure to take,
    // which means before a test locks the application. Tests need the returned item for its id.
    Secret add(const Secret &secret) { return *f->store->add(secret); }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before every test function and again for every data row.
        f = std::make_unique<BrowserBridgeFixture>();
        // Nobody hears the suggestion sounds, but the pairing sound plays all the same.
        f->defaults->setValue(QStringLiteral("suggestSound"), false);
    }

    // Without this the old fixture would live until init() assigns the next one, and the new one
    // is built before that assignment: two fixtures would exist side by side for a moment.
    void cleanup() { f.reset(); }

    // --- pairing --------------------------------------------------------------------------

    void pairingAllowedIssuesATokenForThatOrigin()
    {
        // The spy has to exist before the request, as it counts only signals sent after it was
        // made.
        QSignalSpy paired(&bridge(), &BrowserBridge::pairedChanged);
        const auto pending = begin(QStringLiteral("/pair"), {{QStringLiteral("browser"), QStringLiteral("Chrome")}});
        // The reply is held back until the user decides, so the extension's request stays open
        // while the card is up.
        QVERIFY(!pending->answer);
        QVERIFY(bridge().isPairPending());
        QCOMPARE(f->sounds.played, QStringList{QStringLiteral("Glass")});
        QVERIFY(f->panel.isVisible());
        // The extra parentheses are for the preprocessor: commas inside braces would otherwise be
        // read as further arguments of the macro. The same goes for the bracketed JSON objects and
        // lists in later comparisons.
        QCOMPARE(*f->panel.card(), (PanelCard(PairingCardContent{QStringLiteral("Chrome"), extension})));

        // The card's button answers through the panel.
        f->panel.press(CardButton::primary);
        QVERIFY(bridge().isPairPending()); // the panel has no actions installed: nothing reached us
        bridge().answerPairing(true);
        QTRY_VERIFY(pending->answer);
        QCOMPARE(pending->answer->status, 200);
        const QString token = pending->answer->body.value(QLatin1String("token")).toString();
        // 32 random bytes in base64: ten groups of three bytes give 40 characters, and the two
        // bytes left give three more and one "=", which makes 44.
        QCOMPARE(token.size(), 44);
        QCOMPARE(QByteArray::fromBase64(token.toLatin1()).size(), 32);
        QVERIFY(!f->panel.isVisible());
        QCOMPARE(paired.size(), 1);
        QCOMPARE(bridge().paired().size(), 1);
        const BrowserBridge::Pairing pairing = bridge().paired().first();
        // The entry is known by the token's digest, the same value unpair() takes. The token
        // itself goes only to the extension in the reply.
        QCOMPARE(pairing.id, BrowserBridgePairing::tokenDigest(token));
        QCOMPARE(pairing.browser, QStringLiteral("Chrome"));
        QCOMPARE(pairing.origin, extension);
        // This test does not go through pairAllowed(), so the clock has not moved since the
        // request and the two times are equal.
        QCOMPARE(pairing.date, f->clock.now());
        QCOMPARE(f->toaster.current().text, QStringLiteral("Đã kết nối Chrome"));
        QCOMPARE(f->toaster.current().icon, QStringLiteral("puzzlepiece.extension.fill"));

        // The token has to work as well as look right: a route that checks it lets it through.
        QCOMPARE(post(QStringLiteral("/status"), withToken(token)).status, 200);
    }

    void rateLimitOnTheWallClock()
    {
        // The first request after start is never limited.
        auto first = begin(QStringLiteral("/pair"), {});
        // The clock has not moved since the fixture was made, so the limit must not count from the
        // start of the bridge.
        QVERIFY(bridge().isPairPending());
        bridge().answerPair(false);
        QTRY_VERIFY(first->answer);
        QCOMPARE(first->answer->status, 403);
        QCOMPARE(first->answer->body, errorBody("denied"));

        // 5 s later: too soon, even after a denial.
        f->clock.advanceSeconds(5);
        // The time is measured from the request and not from its outcome, so a user who says no is
        // not asked again at once.
        const Answer soon = post(QStringLiteral("/pair"), {});
        QCOMPARE(soon.status, 429);
        QCOMPARE(soon.body, errorBody("slow down"));
        // A request refused for its rate never reaches the user: no card comes up.
        QVERIFY(!f->panel.isVisible());
        // Refused requests do not move the limit: 10 s after the first one goes through.
        f->clock.advanceSeconds(5);
        // Now it is 10 s after the first request and 5 s after the refused one. Had the refusal
        // counted, this would be a 429; it also shows that exactly 10 s is enough.
        auto later = begin(QStringLiteral("/pair"), {});
        QVERIFY(bridge().isPairPending());
        bridge().answerPair(false);
        QTRY_VERIFY(later->answer);
        QCOMPARE(later->answer->status, 403);
    }

    void busyWhileAPromptWaits()
    {
        auto waiting = begin(QStringLiteral("/pair"), {});
        // 12 s is past the ten-second limit, so the next request gets as far as the check for a
        // waiting prompt. Any sooner and it would be a 429 instead of a 409.
        f->clock.advanceSeconds(12);
        const Answer busy = post(QStringLiteral("/pair"), {}, otherExtension);
        QCOMPARE(busy.status, 409);
        QCOMPARE(busy.body, errorBody("busy"));
        // The 409 moved the limit to its own time.
        f->clock.advanceSeconds(3);
        // It is 15 s since the first request but 3 s since the 409. Measured from the first, the
        // limit would be over and the answer would be 409 again.
        QCOMPARE(post(QStringLiteral("/pair"), {}, otherExtension).status, 429);
        // The card still asks about the first extension.
        QCOMPARE(*f->panel.card(), (PanelCard(PairingCardContent{QStringLiteral("Trình duyệt"), extension})));
        // The yes goes to the extension named on the card, not to the later one that was turned
        // away.
        bridge().answerPair(true);
        QTRY_VERIFY(waiting->answer);
        QCOMPARE(waiting->answer->status, 200);
    }

    void noAnswerForNinetySeconds()
    {
        auto waiting = begin(QStringLiteral("/pair"), {});
        // The prompt's time runs on this timer and not on the wall clock, so the test moves the
        // timer alone.
        QVERIFY(f->pairTimer->isActive());
        // One second short of the limit nothing may change; the further second below makes it 90
        // s.
        f->pairTimer->advance(89s);
        QVERIFY(!waiting->answer);
        QVERIFY(f->panel.isVisible());
        f->pairTimer->advance(1s);
        QTRY_VERIFY(waiting->answer);
        QCOMPARE(waiting->answer->status, 403);
        // Running out of time gives the same status and word as a user's no.
        QCOMPARE(waiting->answer->body, errorBody("denied"));
        QVERIFY(!f->panel.isVisible());
        QVERIFY(!bridge().isPairPending());
        QVERIFY(bridge().paired().isEmpty());
    }

    void aLateExpiryOfAnAnsweredPromptDoesNothing()
    {
        const QString token = pairAllowed();
        QVERIFY(!token.isEmpty());
        // Something else is on the panel when the answered prompt's time runs out.
        f->panel.showDiskLow(1000);
        // The timer is moved a full 90 s after the prompt was answered. An expiry that still acted
        // would take down the disk card or undo the pairing, and the checks below look for both.
        f->pairTimer->advance(90s);
        QVERIFY(f->panel.isVisible());
        QCOMPARE(bridge().paired().size(), 1);
        QCOMPARE(post(QStringLiteral("/status"), withToken(token)).status, 200);
    }

    void browserNames_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("stored");
        QTest::newRow("none") << QJsonObject() << QStringLiteral("Trình duyệt");
        // A number is treated like a missing name. It is not turned into the text "7".
        QTest::newRow("not a text") << QJsonObject{{QStringLiteral("browser"), 7}} << QStringLiteral("Trình duyệt");
        // Nine characters of "Chromium " and 41 of "x" make 50. The stored name is the first 40,
        // which is "Chromium " and 31 of "x".
        const QString fifty = QStringLiteral("Chromium ") + QString(41, QLatin1Char('x'));
        QTest::newRow("50 characters") << QJsonObject{{QStringLiteral("browser"), fifty}} << fifty.left(40);
        // Characters as the user sees them: "é" written as e and a combining accent is one.
        const QString accents = QString(45, QLatin1Char('e')).replace(QLatin1String("e"), QStringLiteral("e\u0301"));
        // 45 accented letters take 90 UTF-16 units, two for each. The limit of 40 counts letters,
        // so 80 units stay; a cut at 40 units would leave just 20 letters.
        QTest::newRow("combining accents") << QJsonObject{{QStringLiteral("browser"), accents}} << accents.left(80);
    }

    void browserNames()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, stored);
        QVERIFY(!pairAllowed(extension, body).isEmpty());
        QCOMPARE(bridge().paired().first().browser, stored);
        // Counts the expected text, which the line above has shown to equal the stored one. The
        // count is in characters as the user sees them, so the 80 units of the accent row still
        // pass.
        QCOMPARE(Text::characterCount(stored) <= 40, true);
    }

    void aSecondPairingFromOneOriginReplacesTheFirst()
    {
        // Three pairings leave two entries, because the second takes the place of the first from
        // the same origin. The pairing of the other origin stays as it is.
        const QString first = pairAllowed();
        const QString second = pairAllowed();
        const QString other = pairAllowed(otherExtension);
        QCOMPARE(bridge().paired().size(), 2);
        // The replaced token stops working at once, though its origin is still paired under the
        // newer one.
        QCOMPARE(post(QStringLiteral("/status"), withToken(first)).status, 401);
        QCOMPARE(post(QStringLiteral("/status"), withToken(first)).body,
                 errorBody("not paired"));
        QCOMPARE(post(QStringLiteral("/status"), withToken(second)).status, 200);
        QCOMPARE(post(QStringLiteral("/status"), withToken(other), otherExtension).status, 200);
    }

    void tokenCheck_data()
    {
        QTest::addColumn<QString>("bodyToken"); // "good", "bad" or empty for none
        QTest::addColumn<QString>("header");    // with "{T}" for the good token; null for none
        QTest::addColumn<bool>("otherOrigin");
        QTest::addColumn<int>("status");
        // A null QString() in the header column sends no header at all, while "" sends one with an
        // empty value. tokenCheck() tells them apart with isNull().
        QTest::newRow("body token") << "good" << QString() << false << 200;
        // The token is valid, but it was issued to another origin, so holding it is not enough.
        QTest::newRow("from another origin") << "good" << QString() << true << 401;
        QTest::newRow("header token") << "" << "Bearer {T}" << false << 200;
        // A token in the body is final: when it is wrong, the good one in the header is not tried.
        // The next row is the reverse, where a bad header does no harm beside a good body token.
        QTest::newRow("the body's token wins") << "bad" << "Bearer {T}" << false << 401;
        QTest::newRow("the body's good token wins") << "good" << "Bearer nonsense" << false << 200;
        // The scheme word has to be written "Bearer", with its capital.
        QTest::newRow("bearer in lower case") << "" << "bearer {T}" << false << 401;
        QTest::newRow("no token") << "" << QString() << false << 401;
        QTest::newRow("an empty header") << "" << "" << false << 401;
    }

    void tokenCheck()
    {
        QFETCH(QString, bodyToken);
        QFETCH(QString, header);
        QFETCH(bool, otherOrigin);
        QFETCH(int, status);
        // The pairing is made for `extension`, so the `otherOrigin` row sends a good token under
        // an origin it was not issued to.
        const QString token = pairAllowed();
        QJsonObject body;
        if (bodyToken == QLatin1String("good"))
            body = withToken(token);
        else if (bodyToken == QLatin1String("bad"))
            body = withToken(QStringLiteral("AAAA"));
        // isNull() and not isEmpty(): an empty text must still go out as a header, or the "an
        // empty header" row would only repeat "no token".
        const std::optional<QString> authorization = header.isNull()
            ? std::nullopt
            : std::optional<QString>(QString(header).replace(QLatin1String("{T}"), token));
        QCOMPARE(post(QStringLiteral("/status"), body, otherOrigin ? otherExtension : extension, authorization).status,
                 status);
    }

    // The token is never stored: only its digest, with the date counted from 2001.
    void storedPairingsKnownAnswer()
    {
        const QString token = pairAllowed(extension, {{QStringLiteral("browser"), QStringLiteral("Brave")}});
        const std::optional<QByteArray> stored = f->defaults->dataValue(QLatin1String(BrowserBridge::pairingsKey));
        QVERIFY(stored);
        // Searches the raw stored bytes, so the token would be found under any key and not just
        // the ones read below.
        QVERIFY(!stored->contains(token.toLatin1()));
        const QJsonArray list = QJsonDocument::fromJson(*stored).array();
        QCOMPARE(list.size(), 1);
        const QJsonObject entry = list.first().toObject();
        // The fixture's clock stands at 1,800,000,000 s since 1970 (10 s later after pairing).
        QCOMPARE(entry.value(QLatin1String("date")).toDouble(), 1'800'000'000.0 - 978'307'200.0);
        QCOMPARE(entry.value(QLatin1String("id")).toString(), BrowserBridgePairing::tokenDigest(token));
        QCOMPARE(entry.value(QLatin1String("browser")).toString(), QStringLiteral("Brave"));
        QCOMPARE(entry.value(QLatin1String("origin")).toString(), extension);

        // Read back by the next run.
        f->restartBridge();
        // The pairings come back from the defaults alone. The digest stored there is enough to
        // recognise the token, so the extension does not have to pair again.
        QCOMPARE(bridge().paired().size(), 1);
        QCOMPARE(post(QStringLiteral("/status"), withToken(token)).status, 200);
    }

    void pairingListDecoding_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count");
        // The second date also shows that a fraction and a time before 2001 are accepted.
        QTest::newRow("two entries, other keys ignored")
            << QByteArray(R"([{"id":"a","browser":"b","origin":"c","date":0,"x":1},)"
                          R"({"id":"d","browser":"e","origin":"f","date":-1.5}])")
            << 2;
        // The list is taken whole or not at all: the first entry is good, yet the result is empty
        // and not one entry long.
        QTest::newRow("a missing key spoils the list")
            << QByteArray(R"([{"id":"a","browser":"b","origin":"c","date":0},{"id":"d","browser":"e","date":1}])")
            << 0;
        // The date has to be a JSON number; a text that holds a number spoils the list too.
        QTest::newRow("a date as text") << QByteArray(R"([{"id":"a","browser":"b","origin":"c","date":"0"}])") << 0;
        QTest::newRow("not JSON") << QByteArray("[{") << 0;
        QTest::newRow("not a list") << QByteArray("{}") << 0;
    }

    void pairingListDecoding()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        const QList<BrowserBridgePairing> pairings = BrowserBridgePairing::decodeList(data);
        QCOMPARE(pairings.size(), count);
        // first() needs a list that is not empty, so the rows with no result skip this. A stored
        // date of 0 is the start of 2001, which is 978307200 s in Unix time.
        if (count)
            QCOMPARE(pairings.first().date, QDateTime::fromSecsSinceEpoch(978307200, Qt::UTC));
    }

    void aFailingRandomSourceRefusesThePairing()
    {
        // The source gives nothing, so no token can be made even though the user says yes below.
        // The bridge must refuse rather than pair with a weaker token or none.
        bridge().setRandomSource([](int) { return std::nullopt; });
        auto pending = begin(QStringLiteral("/pair"), {});
        bridge().answerPair(true);
        QTRY_VERIFY(pending->answer);
        QCOMPARE(pending->answer->status, 403);
        QCOMPARE(pending->answer->body, errorBody("denied"));
        QVERIFY(bridge().paired().isEmpty());
        // Not even an empty list is written: a pairing that fails leaves the defaults without the
        // key.
        QVERIFY(!f->defaults->contains(QLatin1String(BrowserBridge::pairingsKey)));
    }

    void unpair()
    {
        const QString token = pairAllowed();
        const QString other = pairAllowed(otherExtension);
        // Takes the digest and not the token, as the token is not kept anywhere on this side.
        bridge().unpair(BrowserBridgePairing::tokenDigest(token));
        QCOMPARE(bridge().paired().size(), 1);
        const QList<BrowserBridgePairing> stored = BrowserBridgePairing::decodeList(
            f->defaults->dataValue(QLatin1String(BrowserBridge::pairingsKey)));
        // The list in memory and the stored one must agree. If only the first changed, the removed
        // extension would be paired again after a restart.
        QCOMPARE(stored, bridge().paired());
        QCOMPARE(stored.first().origin, otherExtension);
        // The removed token is refused from the next request on, and the other extension's goes on
        // working.
        QCOMPARE(post(QStringLiteral("/status"), withToken(token)).status, 401);
        QCOMPARE(post(QStringLiteral("/status"), withToken(other), otherExtension).status, 200);
    }

    // --- routes ---------------------------------------------------------------------------

    void status()
    {
        const QString token = pairAllowed();
        add(website(QStringLiteral("GitHub"), QStringLiteral("github.com"), QStringLiteral("pw-1")));
        add(makeSecret(QStringLiteral("OpenAI"), QStringLiteral("sk-test")));
        const Answer answer = post(QStringLiteral("/status"), withToken(token));
        QCOMPARE(answer.status, 200);
        // The count takes in both items, the website's password and the one made by makeSecret()
        // alone.
        QCOMPARE(answer.body, (QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("count"), 2}}));
        // Paths are compared exactly. A trailing slash, or the query in the next check, makes the
        // path an unknown one even with a good token.
        QCOMPARE(post(QStringLiteral("/status/"), withToken(token)).status, 404);
        QCOMPARE(post(QStringLiteral("/status?x=1"), withToken(token)).body,
                 errorBody("unknown"));
    }

    void normalizedHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("capitals") << "GitHub.COM" << "github.com";
        QTest::newRow("www.") << "www.github.com" << "github.com";
        QTest::newRow("WWW. in capitals") << "WWW.GitHub.com" << "github.com";
        QTest::newRow("www. twice: once") << "www.www.github.com" << "www.github.com";
        // The prefix includes its dot; a host that merely begins with the letters "www" is left
        // alone.
        QTest::newRow("no dot after www") << "wwwgithub.com" << "wwwgithub.com";
        QTest::newRow("empty") << "" << "";
    }

    void normalizedHost()
    {
        QFETCH(QString, host);
        QFETCH(QString, normalized);
        QCOMPARE(BrowserBridge::normalizedHost(host), normalized);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("names");
        // The expected names are in sorted order because lookup() sorts what it finds.
        QTest::newRow("the host") << "example.com" << QStringList{"Example", "Example parent"};
        QTest::newRow("capitals and www.") << "WWW.Example.COM" << QStringList{"Example", "Example parent"};
        QTest::newRow("a subdomain of a stored site") << "login.example.com"
                                                      << QStringList{"Example", "Example parent"};
        // Sites match in both directions: accounts.example.org is stored, and a page on its parent
        // example.org is offered the login as well.
        QTest::newRow("a parent of a stored site") << "example.org" << QStringList{"Accounts"};
        // "notexample.com" ends with the text "example.com", so a plain comparison of endings
        // would offer the login here. The match has to begin at a dot.
        QTest::newRow("a look-alike") << "notexample.com" << QStringList{};
    }

    void lookup()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, names);
        const QString token = pairAllowed();
        const Secret example = add(website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("pw-a"),
                                           SecretKind::password, QStringLiteral("ana@example.com")));
        // Stored with a capital and still expected for example.com, so the stored site is compared
        // without regard to case as well as the page's host.
        add(website(QStringLiteral("Example parent"), QStringLiteral("Example.com"), QStringLiteral("pw-b")));
        add(website(QStringLiteral("Accounts"), QStringLiteral("accounts.example.org"), QStringLiteral("pw-c")));
        // Only passwords: a key for the same site is not listed.
        add(website(QStringLiteral("Example API"), QStringLiteral("example.com"), QStringLiteral("sk-d"),
                    SecretKind::apiKey));
        const Answer answer = post(QStringLiteral("/lookup"), withToken(token, {{QStringLiteral("host"), host}}));
        QCOMPARE(answer.status, 200);
        QStringList found;
        for (const QJsonValue &item : answer.body.value(QLatin1String("items")).toArray()) {
            const QJsonObject object = item.toObject();
            found.append(object.value(QLatin1String("name")).toString());
            // QJsonObject gives its keys sorted, so this is the full and exact set. A password
            // slipped into the lookup's answer would fail here; it is handed out by /fill.
            QCOMPARE(object.keys(), (QStringList{"account", "id", "name"}));
            if (object.value(QLatin1String("name")) == QLatin1String("Example")) {
                // An id is sent without braces and in capitals. The extension gives it back to
                // /fill.
                QCOMPARE(object.value(QLatin1String("id")).toString(),
                         example.id.toString(QUuid::WithoutBraces).toUpper());
                QCOMPARE(object.value(QLatin1String("account")).toString(), QStringLiteral("ana@example.com"));
            } else {
                // The key is there even for an item without an account, where it reads as an empty
                // text.
                QCOMPARE(object.value(QLatin1String("account")).toString(), QString());
            }
        }
        // The order of the items is not part of this test.
        found.sort();
        QCOMPARE(found, names);
    }

    // The page's origin decides: a login is offered only to its own scheme and port, and a
    // bare stored host is the login of https on 443.
    void lookupByOrigin_data()
    {
        // A JSON value and not a text, so that one row can send a number as the origin.
        QTest::addColumn<QJsonValue>("origin");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("refused"); // 400 "host"
        QTest::newRow("https") << QJsonValue(u"https://example.com"_s) << QStringList{"Example"} << false;
        QTest::newRow("https, www. and a subdomain") << QJsonValue(u"https://www.login.example.com"_s)
                                                     << QStringList{"Example"} << false;
        // The port separates logins in both directions: the bare example.com is not offered on
        // 8443, nor the 8443 login on the default port in the rows above.
        QTest::newRow("https on another port") << QJsonValue(u"https://example.com:8443"_s) << QStringList{"Example 8443"} << false;
        QTest::newRow("http") << QJsonValue(u"http://example.com"_s) << QStringList{"Example http"} << false;
        QTest::newRow("http on another port") << QJsonValue(u"http://example.com:8080"_s) << QStringList{} << false;
        QTest::newRow("a development server") << QJsonValue(u"http://localhost:3000"_s) << QStringList{"Dev"} << false;
        QTest::newRow("the next port") << QJsonValue(u"http://localhost:3001"_s) << QStringList{} << false;
        // The port is the one stored for "Dev" but the scheme is not, and both have to agree.
        QTest::newRow("the server's port, https") << QJsonValue(u"https://localhost:3000"_s) << QStringList{} << false;
        // An origin is a scheme, a host and perhaps a port. Anything after that is refused and not
        // cut off.
        QTest::newRow("a path") << QJsonValue(u"https://example.com/login"_s) << QStringList() << true;
        QTest::newRow("another scheme") << QJsonValue(u"ftp://example.com"_s) << QStringList() << true;
        QTest::newRow("empty") << QJsonValue(QString()) << QStringList() << true;
        QTest::newRow("not a text") << QJsonValue(5) << QStringList() << true;
    }

    void lookupByOrigin()
    {
        QFETCH(QJsonValue, origin);
        QFETCH(QStringList, names);
        QFETCH(bool, refused);
        const QString token = pairAllowed();
        add(website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("pw-a")));
        add(website(QStringLiteral("Example http"), QStringLiteral("http://example.com"), QStringLiteral("pw-b")));
        add(website(QStringLiteral("Example 8443"), QStringLiteral("https://example.com:8443"), QStringLiteral("pw-c")));
        add(website(QStringLiteral("Dev"), QStringLiteral("http://localhost:3000"), QStringLiteral("pw-d")));
        // The origin counts, not a host beside it.
        const Answer answer = post(QStringLiteral("/lookup"), withToken(token, {{QStringLiteral("origin"), origin},
                                                                                {QStringLiteral("host"), u"example.com"_s}}));
        if (refused) {
            // A good host goes with every request here, so a 400 shows that an origin which is
            // present but unusable does not fall back to the host.
            QCOMPARE(answer.status, 400);
            QCOMPARE(answer.body, errorBody("host"));
            return;
        }
        QCOMPARE(answer.status, 200);
        QStringList found;
        for (const QJsonValue &item : answer.body.value(QLatin1String("items")).toArray())
            found.append(item.toObject().value(QLatin1String("name")).toString());
        // Compared without sorting, as no row expects more than one name.
        QCOMPARE(found, names);
    }

    // A fill and a save from a page are held to the page's origin as the lookup is.
    void fillAndSaveByOrigin()
    {
        const QString token = pairAllowed();
        const Secret secure = add(website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("pw-a"),
                                          SecretKind::password, QStringLiteral("ana")));
        const QString id = secure.id.toString(QUuid::WithoutBraces).toUpper();
        // The host and the id are right each time; only the scheme or the port differs from the
        // stored https login on 443. That alone makes the item "not found".
        for (const QString &origin : {u"http://example.com"_s, u"http://example.com:8080"_s, u"https://example.com:8443"_s}) {
            const Answer answer = post(QStringLiteral("/fill"), withToken(token, {{QStringLiteral("origin"), origin},
                                                                                   {QStringLiteral("id"), id}}));
            QCOMPARE(answer.status, 404);
        }
        // The mismatch is settled before the user is asked, so a page on the wrong origin cannot
        // raise a prompt.
        QCOMPARE(f->authenticator.reasons(), QStringList());
        const Answer allowed = post(QStringLiteral("/fill"), withToken(token, {{QStringLiteral("origin"), u"https://example.com"_s},
                                                                               {QStringLiteral("id"), id}}));
        QCOMPARE(allowed.status, 200);

        // The same account on the plain-http page is another login: saved as the page's own.
        f->panel.hide();
        // The panel was cleared just above, so the card checked next can only come from this
        // request.
        const Answer saved = post(QStringLiteral("/save"), withToken(token, {{QStringLiteral("origin"), u"http://example.com:8080"_s},
                                                                             {QStringLiteral("account"), u"ana"_s},
                                                                             {QStringLiteral("password"), u"pw-plain"_s}}));
        QCOMPARE(saved.body.value(QLatin1String("result")).toString(), QStringLiteral("prompted"));
        // This points into the panel's own card, so its fields are read before press() takes the
        // card away.
        const auto *card = std::get_if<SavePasswordCardContent>(&*f->panel.card());
        QVERIFY(card);
        // A port that is not the scheme's default is shown to the user as part of the host.
        QCOMPARE(card->host, QStringLiteral("example.com:8080"));
        // "ana" has a login for example.com, but on https. Offering an update here would overwrite
        // that password with the one from the plain-http page.
        QVERIFY(!card->existing);
        f->panel.press(CardButton::primary);
        const Secret added = *f->store->queries().secretWithValue(QStringLiteral("pw-plain"));
        // Stored as a full origin, because a bare host would mean https on 443 and the login would
        // never be offered to this page again.
        QCOMPARE(added.website, std::optional<QString>(u"http://example.com:8080"_s));
        QCOMPARE(f->toaster.current().text, QStringLiteral("Đã lưu mật khẩu example.com:8080"));
        // A host without a scheme is no origin, so nothing is saved from it.
        const Answer bad = post(QStringLiteral("/save"), withToken(token, {{QStringLiteral("origin"), u"example.com"_s},
                                                                           {QStringLiteral("password"), u"pw-other"_s}}));
        QCOMPARE(bad.status, 400);
    }

    void lookupWithoutAHost()
    {
        const QString token = pairAllowed();
        // With no origin sent the host decides, and a number counts as no host at all.
        const Answer answer = post(QStringLiteral("/lookup"), withToken(token, {{QStringLiteral("host"), 5}}));
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.body, errorBody("host"));
    }

    void fill()
    {
        const QString token = pairAllowed();
        const Secret item = add(website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("hunter2!"),
                                        SecretKind::password, QStringLiteral("ana")));
        const QString id = item.id.toString(QUuid::WithoutBraces).toUpper();

        // Another site's request, a bad id, an unknown id: no prompt at all.
        for (const auto &[host, idText] : {std::pair{QStringLiteral("evil.com"), id},
                                           std::pair{QStringLiteral("example.com"), QStringLiteral("nope")},
                                           std::pair{QStringLiteral("example.com"), QUuid::createUuid().toString()}}) {
            // The three cases get the same answer. A site that guesses the id of another site's
            // item learns no more than it would from an id that does not exist.
            const Answer answer = post(QStringLiteral("/fill"), withToken(token, {{QStringLiteral("host"), host},
                                                                                   {QStringLiteral("id"), idText}}));
            QCOMPARE(answer.status, 404);
            QCOMPARE(answer.body, errorBody("not found"));
        }
        QCOMPARE(f->authenticator.reasons(), QStringList());

        // Allowed: the password, and the use recorded.
        f->clock.advanceSeconds(60);
        // The clock moved by 60 s just before, so the use recorded below cannot be mistaken for
        // the time the item was made.
        const Answer allowed = post(QStringLiteral("/fill"), withToken(token, {{QStringLiteral("host"), QStringLiteral("www.Example.com")},
                                                                               {QStringLiteral("id"), id}}));
        QCOMPARE(allowed.status, 200);
        QCOMPARE(allowed.body, (QJsonObject{{QStringLiteral("account"), QStringLiteral("ana")},
                                            {QStringLiteral("password"), QStringLiteral("hunter2!")}}));
        QCOMPARE(f->authenticator.reasons(), QStringList{QStringLiteral("Điền mật khẩu Example vào example.com")});
        QCOMPARE(f->store->queries().secretWithID(item.id)->lastCopiedAt, f->clock.now());

        // Refused.
        f->authenticator.setAnswer(false);
        // The id goes out in lower case this time. The answer is 403 and not 404, so the item was
        // found and the user's no decided.
        const Answer refused = post(QStringLiteral("/fill"), withToken(token, {{QStringLiteral("host"), QStringLiteral("example.com")},
                                                                               {QStringLiteral("id"), id.toLower()}}));
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.body, errorBody("denied"));
    }

    // While a fill waits for the user, other requests are served.
    void aWaitingFillHoldsUpNobody()
    {
        const QString token = pairAllowed();
        const Secret item = add(website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("pw-1")));
        // With no answer set, the fake authenticator keeps the prompt open until answer() is
        // called further down.
        f->authenticator.setAnswer(std::nullopt);
        auto waiting = begin(QStringLiteral("/fill"), withToken(token, {{QStringLiteral("host"), QStringLiteral("example.com")},
                                                                       {QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)}}));
        // The fill is already at the prompt when begin() returns, so the status request below
        // really does come in the middle of it.
        QCOMPARE(f->authenticator.waiting(), 1);
        QCOMPARE(post(QStringLiteral("/status"), withToken(token)).status, 200);
        // The status request must not have let the fill go on without the user.
        QVERIFY(!waiting->answer);
        f->authenticator.answer(true);
        QTRY_VERIFY(waiting->answer);
        QCOMPARE(waiting->answer->status, 200);
    }

    void save_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("card"); // the card shown: "", "saved" or "save"
        const QString host = QStringLiteral("example.com");
        // A null account leaves the key out of the body, which is not the same as sending an empty
        // one.
        auto body = [&](const QString &password, const QString &account = QString(), bool generated = false) {
            QJsonObject b{{QStringLiteral("host"), host}, {QStringLiteral("password"), password}};
            if (!account.isNull())
                b.insert(QStringLiteral("account"), account);
            if (generated)
                b.insert(QStringLiteral("generated"), true);
            return b;
        };
        // No account is sent, so the item is recognised by its password. Nothing is shown and
        // nothing is added.
        QTest::newRow("stored as a value") << body(QStringLiteral("old-password")) << 200 << "exists" << "";
        // The values of an item's extra fields count as stored too, not just its main value.
        QTest::newRow("stored as a field's value") << body(QStringLiteral("field-password")) << 200 << "exists" << "";
        // A generated password for a new account is stored without asking; the card only reports
        // it.
        QTest::newRow("generated, no item for the account")
            << body(QStringLiteral("Gen3rated!"), QStringLiteral("bob"), true) << 200 << "saved" << "saved";
        // Saving would replace the password of an item the user already has, so this one asks. The
        // account is trimmed first: with its spaces and line break "  ana\n" would match nothing
        // and be saved as a new item.
        QTest::newRow("generated, with an item for the account")
            << body(QStringLiteral("Gen3rated!"), QStringLiteral("  ana\n"), true) << 200 << "prompted" << "save";
        QTest::newRow("typed") << body(QStringLiteral("typed-one")) << 200 << "prompted" << "save";
        // Only the JSON value true counts. The text "true" is taken as a typed password, and the
        // user is asked.
        QTest::newRow("generated as a text is not generated")
            << QJsonObject{{QStringLiteral("host"), host}, {QStringLiteral("password"), QStringLiteral("x1")},
                           {QStringLiteral("generated"), QStringLiteral("true")}}
            << 200 << "prompted" << "save";
        const QString accent = QStringLiteral("e\u0301");
        // Each character here takes two UTF-16 units, so 511 of them are 1,022 units long. The
        // limit counts characters as the user sees them and refuses from 512 on.
        QTest::newRow("511 characters") << body(accent.repeated(511)) << 200 << "prompted" << "save";
        QTest::newRow("512 characters") << body(accent.repeated(512)) << 400 << "" << "";
        QTest::newRow("empty") << body(QString(""), QString(), false) << 400 << "" << "";
        // A missing host gives the same error word as a bad password, where /lookup would answer
        // "host".
        QTest::newRow("no host") << QJsonObject{{QStringLiteral("password"), QStringLiteral("x1")}} << 400 << "" << "";
    }

    void save()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, result);
        QFETCH(QString, card);
        const QString token = pairAllowed();
        // The one item in the store. Its value, its field and its account are what the rows of
        // save_data() match or miss.
        Secret ana = website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("old-password"),
                             SecretKind::password, QStringLiteral("ana"));
        ana.fields = QList<SecretField>{{QUuid::createUuid(), QStringLiteral("PIN"), QString(),
                                         QStringLiteral("field-password"), true}};
        add(ana);
        // Counted before the request, and the panel is cleared below, so that the later checks see
        // this request's effect alone.
        const qsizetype before = f->store->queries().items().size();
        f->panel.hide();

        const Answer answer = post(QStringLiteral("/save"), withToken(token, body));
        QCOMPARE(answer.status, status);
        if (status == 200)
            QCOMPARE(answer.body, (QJsonObject{{QStringLiteral("result"), result}}));
        else
            QCOMPARE(answer.body, errorBody("password"));
        // "prompted" stores nothing by itself; the item is added or changed when the user accepts
        // the card, which promptedThenAccepted() covers.
        QCOMPARE(f->store->queries().items().size(), before + (result == QLatin1String("saved") ? 1 : 0));
        QCOMPARE(f->panel.isVisible(), !card.isEmpty());
        if (card == QLatin1String("saved")) {
            const auto *saved = std::get_if<PasswordSavedCardContent>(&*f->panel.card());
            QVERIFY(saved);
            QCOMPARE(saved->host, QStringLiteral("example.com"));
            QCOMPARE(saved->account, QStringLiteral("bob"));
            // The card carries the id of the item that was stored, so the item can be read back
            // through it.
            const Secret stored = *f->store->queries().secretWithID(saved->id);
            QCOMPARE(stored.value, body.value(QLatin1String("password")).toString());
            QCOMPARE(stored.account, std::optional<QString>(QStringLiteral("bob")));
        }
        if (card == QLatin1String("save"))
            QVERIFY(std::holds_alternative<SavePasswordCardContent>(*f->panel.card()));
    }

    // The save card accepted: a new item, or the matching item's new value.
    void promptedThenAccepted_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("updates");
        // The account decides between the two outcomes, after trimming: " ana " is the stored
        // "ana", while "bob" and "Ana" are new logins on the same site.
        QTest::newRow("no matching item: added") << QStringLiteral("bob") << false;
        QTest::newRow("the matching item: updated") << QStringLiteral(" ana ") << true;
        QTest::newRow("accounts match with case") << QStringLiteral("Ana") << false;
    }

    void promptedThenAccepted()
    {
        QFETCH(QString, account);
        QFETCH(bool, updates);
        const QString token = pairAllowed();
        const Secret ana = add(website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("old-password"),
                                       SecretKind::password, QStringLiteral("ana")));
        const Answer answer = post(QStringLiteral("/save"), withToken(token, {{QStringLiteral("host"), QStringLiteral("www.example.com")},
                                                                              {QStringLiteral("account"), account},
                                                                              {QStringLiteral("password"), QStringLiteral("new-password")}}));
        QCOMPARE(answer.body.value(QLatin1String("result")).toString(), QStringLiteral("prompted"));
        const auto *card = std::get_if<SavePasswordCardContent>(&*f->panel.card());
        QVERIFY(card);
        QCOMPARE(card->host, QStringLiteral("example.com"));
        QCOMPARE(card->account, account.trimmed());
        // `existing` is set when accepting will change a stored item, and empty when it will add
        // one.
        QCOMPARE(card->existing.has_value(), updates);
        // Moves the clock between the card and the press, so that `rotatedAt` has to be the time
        // of the user's yes.
        f->clock.advanceSeconds(30);
        f->panel.press(CardButton::primary);
        QVERIFY(!f->panel.isVisible());
        if (updates) {
            // An update keeps the item and its id: the count stays at one and the new value is
            // read back under ana.id.
            QCOMPARE(f->store->queries().items().size(), 1);
            const Secret updated = *f->store->queries().secretWithID(ana.id);
            QCOMPARE(updated.value, QStringLiteral("new-password"));
            QCOMPARE(updated.rotatedAt, f->clock.now());
            QCOMPARE(f->toaster.current().text, QStringLiteral("Đã cập nhật mật khẩu example.com"));
            QCOMPARE(f->toaster.current().icon, QStringLiteral("checkmark.circle.fill"));
        } else {
            QCOMPARE(f->store->queries().items().size(), 2);
            const Secret added = *f->store->queries().secretWithValue(QStringLiteral("new-password"));
            QCOMPARE(added.kind, SecretKind::password);
            QCOMPARE(added.website, std::optional<QString>(QStringLiteral("example.com")));
            QCOMPARE(added.account, std::optional<QString>(account.trimmed()));
            QCOMPARE(f->toaster.current().text, QStringLiteral("Đã lưu mật khẩu example.com"));
            QCOMPARE(f->toaster.current().icon, QStringLiteral("lock.fill"));
        }
    }

    // The item to update went while the card was up: the user is told it was not saved.
    void anUpdateOfAGoneItemIsNotReportedAsDone()
    {
        const QString token = pairAllowed();
        const Secret ana = add(website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("old-password"),
                                       SecretKind::password, QStringLiteral("ana")));
        post(QStringLiteral("/save"), withToken(token, {{QStringLiteral("host"), QStringLiteral("example.com")},
                                                        {QStringLiteral("account"), QStringLiteral("ana")},
                                                        {QStringLiteral("password"), QStringLiteral("new-password")}}));
        // The card was made while the item still existed, so pressing it tries to update an id
        // that has gone.
        QVERIFY(f->store->deleteSecret(ana.id));
        f->panel.press(CardButton::primary);
        QCOMPARE(f->toaster.current().text, QStringLiteral("Không lưu được mật khẩu example.com"));
        // The password must not turn up as a new item either, as the card had offered an update.
        QVERIFY(!f->store->queries().secretWithValue(QStringLiteral("new-password")));
    }

    // `site`: a website as stored (a bare host is https on 443), the item made for it.
    void makePasswordSecret_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("envName");
        QTest::addColumn<QString>("service");
        // The variable's name is the host in capitals with "_" for what is no letter or digit, and
        // "_PASSWORD" after it: my-site.example.com gives MY_SITE_EXAMPLE_COM and then the ending.
        QTest::newRow("unknown host") << "my-site.example.com" << "my-site.example.com" << "MY_SITE_EXAMPLE_COM_PASSWORD" << "";
        QTest::newRow("a known provider") << "github.com" << "GitHub" << "GITHUB_COM_PASSWORD" << "github";
        // The provider is found from the parent domain, but the variable's name keeps the full
        // host, so logins on two subdomains get different names.
        QTest::newRow("a subdomain of a provider") << "gist.github.com" << "GitHub" << "GIST_GITHUB_COM_PASSWORD" << "github";
        // A name that would start with a digit gets "_" in front, as a shell variable cannot start
        // with one.
        QTest::newRow("leading digit") << "1password.com" << "1password.com" << "_1PASSWORD_COM_PASSWORD" << "";
        // A run of separators becomes a single "_": "--" and ".." give one each.
        QTest::newRow("doubled separators") << "a--b..c" << "a--b..c" << "A_B_C_PASSWORD" << "";
        // "ü" is a letter but not an ASCII one, so it becomes "_" like a separator: "bücher" gives
        // B_CHER.
        QTest::newRow("non-ASCII letters") << "bücher.de" << "bücher.de" << "B_CHER_DE_PASSWORD" << "";
        // A digit of another script is kept, unlike such a letter, and at the start it gets the
        // "_" in front as well.
        QTest::newRow("other number characters") << "٣d.io" << "٣d.io" << "_٣D_IO_PASSWORD" << "";
        // The port goes into both names; the scheme goes into neither.
        QTest::newRow("http, a port") << "http://localhost:8080" << "localhost:8080" << "LOCALHOST_8080_PASSWORD" << "";
        QTest::newRow("http") << "http://example.com" << "example.com" << "EXAMPLE_COM_PASSWORD" << "";
        // A known provider keeps its plain name on another port, so the port shows in the
        // variable's name alone.
        QTest::newRow("a provider on another port") << "https://github.com:8443" << "GitHub" << "GITHUB_COM_8443_PASSWORD"
                                                    << "github";
    }

    void makePasswordSecret()
    {
        QFETCH(QString, site);
        QFETCH(QString, name);
        QFETCH(QString, envName);
        QFETCH(QString, service);
        // A website that is no valid site gives nothing, so it is checked before it is
        // dereferenced below.
        const std::optional<LoginSite> place = LoginSite::fromWebsite(site);
        QVERIFY(place);
        const Secret a = bridge().makePasswordSecret(*place, QStringLiteral("ana"), QStringLiteral("pw"));
        // The same site without an account. It shows that an empty account is stored as none, and
        // that two calls give two ids.
        const Secret b = bridge().makePasswordSecret(*place, QString(), QStringLiteral("pw"));
        QCOMPARE(a.name, name);
        QCOMPARE(a.envName, envName);
        QCOMPARE(a.service, service);
        QCOMPARE(a.kind, SecretKind::password);
        QCOMPARE(a.value, QStringLiteral("pw"));
        // The site turns back into the very text it was read from: a bare host stays bare, and a
        // scheme or a port is kept.
        QCOMPARE(a.website, std::optional<QString>(site));
        QCOMPARE(a.account, std::optional<QString>(QStringLiteral("ana")));
        QCOMPARE(b.account, std::nullopt);
        QVERIFY(a.id != b.id && !a.id.isNull());
        QCOMPARE(a.note, QString());
        QVERIFY(!a.isFavorite && !a.fields && !a.team && !a.rotateEveryDays && a.exposures.isEmpty());
    }

    // --- the locked application -----------------------------------------------------------

    void lockedRoutesAnswer423WithoutTheVault_data()
    {
        QTest::addColumn<QString>("path");
        // "/other" is no route at all, yet it is expected to answer 423 and not 404: the lock is
        // checked before the path is looked up.
        for (const char *path : {"/status", "/lookup", "/fill", "/save", "/other"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void lockedRoutesAnswer423WithoutTheVault()
    {
        QFETCH(QString, path);
        const QString token = pairAllowed();
        const Secret item = add(website(QStringLiteral("Example"), QStringLiteral("example.com"), QStringLiteral("pw-1")));
        f->lock.setLocked(true);
        // Locking drops the vault from memory, so a route that needed an item would have to load
        // it again.
        QVERIFY(!f->store->isLoaded());
        // The body holds what each of the routes would ask for, so the lock is what stops them and
        // not a missing field.
        const Answer answer = post(path, withToken(token, {{QStringLiteral("host"), QStringLiteral("example.com")},
                                                          {QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces)},
                                                          {QStringLiteral("password"), QStringLiteral("pw-2")}}));
        QCOMPARE(answer.status, 423);
        QCOMPARE(answer.body, errorBody("locked"));
        // Checked again after the request: answering must not have loaded the vault.
        QVERIFY(!f->store->isLoaded());
        QCOMPARE(f->authenticator.reasons(), QStringList());
        // Without a token it is still 401: the lock tells a stranger nothing.
        QCOMPARE(post(path, {}).status, 401);
    }

    void pairingAndUnpairWorkWhileLocked()
    {
        const QString first = pairAllowed();
        f->lock.setLocked(true);
        // The pairings live in the defaults and not in the vault, so a user can pair while the
        // application is locked.
        const QString second = pairAllowed(otherExtension);
        QVERIFY(!second.isEmpty());
        QCOMPARE(bridge().paired().size(), 2);
        bridge().unpair(BrowserBridgePairing::tokenDigest(first));
        QCOMPARE(bridge().paired().size(), 1);
        // The two statuses tell the states apart: 423 is a good token held up by the lock, 401 a
        // token that is no longer paired.
        QCOMPARE(post(QStringLiteral("/status"), withToken(second), otherExtension).status, 423);
        QCOMPARE(post(QStringLiteral("/status"), withToken(first)).status, 401);
        QVERIFY(!f->store->isLoaded());
    }
};

// Runs on a QCoreApplication, so the tests need no display but still have the event loop that
// their waits depend on. The moc file is included because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestBrowserRoutes)
#include "tst_browserroutes.moc"
