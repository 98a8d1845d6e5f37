#include "AppLock.h"
#include "Async.h"
#include "Clock.h"
#include "PamAuthenticator.h"
#include "PasswordPrompt.h"
#include "PromptPresenter.h"
#include "QmlPromptPresenter.h"
#include "UserDefaults.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// Real PAM, redirected by pam_wrapper (see CMakeLists.txt) to test stacks: "rovudova" checks
// the password with pam_matrix, "rovudova-silent" approves without asking, "rovudova-echo"
// shows a message and approves, and any other service has no stack at all.

namespace {

const QString password = QStringLiteral("correct horse");
const QString cancelWord = QStringLiteral("<cancel>");

// Answers each question like a user would, a moment after it appears, from a script; the
// word <cancel> presses cancel.
class ScriptedPresenter final : public PromptPresenter {
public:
    QStringList script;
    std::chrono::milliseconds thinkingTime = 10ms;
    bool canShow = true;
    int presented = 0;
    int dismissed = 0;
    QStringList questions;
    QStringList errors;
    QStringList notices;
    QString reason;
    QString userName;

    bool present(PasswordPrompt &prompt) override
    {
        if (!canShow)
            return false;
        ++presented;
        reason = prompt.reason();
        userName = prompt.userName();
        QObject::connect(&prompt, &PasswordPrompt::errorChanged, &prompt, [this, p = &prompt] {
            if (!p->error().isEmpty())
                errors.append(p->error());
        });
        QObject::connect(&prompt, &PasswordPrompt::noticeChanged, &prompt, [this, p = &prompt] { notices.append(p->notice()); });
        QObject::connect(&prompt, &PasswordPrompt::answeringChanged, &prompt, [this, p = &prompt] {
            if (!p->isAnswering())
                return;
            questions.append(p->question());
            const QString answer = script.isEmpty() ? cancelWord : script.takeFirst();
            QTimer::singleShot(thinkingTime, p, [p, answer] {
                if (answer == cancelWord)
                    p->cancel();
                else
                    p->submit(answer);
            });
        });
        return true;
    }
    void dismiss(PasswordPrompt &) override { ++dismissed; }
};

QCoro::Task<> recordAnswer(QCoro::Task<bool> task, std::optional<bool> *into)
{
    *into = co_await std::move(task);
}

} // namespace

class TestPamAuthenticator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void canAuthenticateNeedsAStack();
    void answers_data();
    void answers();
    void stackThatNeverAsksIsRefused_data();
    void stackThatNeverAsksIsRefused();
    void promptThatCannotBeShownRefuses();
    void noStackKeepsTheVaultShut();
    void mainThreadRunsWhileTheUserThinks();
    void overlappingRequestsEachAskTheirOwn();
    void windowTakesThePassword();
    void windowCancelsOnEscape();

private:
    QTemporaryDir m_dir;
};

void TestPamAuthenticator::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PAM_WRAPPER_SERVICE_DIR"), "run through ctest: pam_wrapper is set up there");
    const QString user = PamAuthenticator::currentUserName();
    QVERIFY(!user.isEmpty());
    // pam_matrix's password file: user:password:service.
    const QString passdb = m_dir.filePath(QStringLiteral("passdb"));
    QFile file(passdb);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((user + QLatin1Char(':') + password + QStringLiteral(":rovudova\n")).toUtf8());
    file.close();
    qputenv("PAM_MATRIX_PASSWD", QFile::encodeName(passdb));
}

void TestPamAuthenticator::canAuthenticateNeedsAStack()
{
    ScriptedPresenter presenter;
    QVERIFY(PamAuthenticator(presenter).canAuthenticate());
    QVERIFY(!PamAuthenticator(presenter, QStringLiteral("rovudova-unconfigured")).canAuthenticate());
    QCOMPARE(presenter.presented, 0);
}

void TestPamAuthenticator::answers_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("errors");

    QTest::newRow("right password") << QStringList{password} << true << 1 << 0;
    QTest::newRow("wrong, then right") << QStringList{QStringLiteral("wrong"), password} << true << 2 << 1;
    QTest::newRow("wrong three times")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), password} << false << 3 << 2;
    QTest::newRow("cancelled at once") << QStringList{cancelWord} << false << 1 << 0;
    QTest::newRow("wrong, then cancelled") << QStringList{QStringLiteral("wrong"), cancelWord} << false << 2 << 1;
    QTest::newRow("empty answer") << QStringList{QString(), cancelWord} << false << 2 << 1;
}

void TestPamAuthenticator::answers()
{
    QFETCH(QStringList, script);
    QFETCH(bool, approved);
    QFETCH(int, questions);
    QFETCH(int, errors);
    ScriptedPresenter presenter;
    presenter.script = script;
    PamAuthenticator authenticator(presenter);

    QCOMPARE(QCoro::waitFor(authenticator.authenticate(QStringLiteral("Mở kho khoá Rovudova"))), approved);
    QCOMPARE(presenter.presented, 1);
    QCOMPARE(presenter.dismissed, 1);
    QCOMPARE(presenter.reason, QStringLiteral("Mở kho khoá Rovudova"));
    QCOMPARE(presenter.userName, PamAuthenticator::currentUserName());
    QCOMPARE(presenter.questions.size(), questions);
    QVERIFY(presenter.questions.constFirst().contains(QLatin1String("Password"), Qt::CaseInsensitive));
    QCOMPARE(presenter.errors.size(), errors);
    if (errors)
        QCOMPARE(presenter.errors.constFirst(), QStringLiteral("Mật khẩu không đúng, hãy thử lại."));
}

void TestPamAuthenticator::stackThatNeverAsksIsRefused_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("says nothing") << QStringLiteral("rovudova-silent") << QStringList();
    // A message reaches the user, yet nobody needs to be there for the stack to say yes.
    QTest::newRow("only tells") << QStringLiteral("rovudova-echo") << QStringList{QStringLiteral("Touch the security key")};
}

void TestPamAuthenticator::stackThatNeverAsksIsRefused()
{
    QFETCH(QString, service);
    QFETCH(QStringList, notices);
    ScriptedPresenter presenter;
    presenter.script = {password};
    PamAuthenticator authenticator(presenter, service);
    QVERIFY(authenticator.canAuthenticate());
    QVERIFY(!QCoro::waitFor(authenticator.authenticate(QStringLiteral("Mở kho khoá Rovudova"))));
    QVERIFY(presenter.questions.isEmpty());
    QCOMPARE(presenter.notices, notices);
}

void TestPamAuthenticator::promptThatCannotBeShownRefuses()
{
    ScriptedPresenter presenter;
    presenter.canShow = false;
    presenter.script = {password};
    PamAuthenticator authenticator(presenter);
    QVERIFY(!QCoro::waitFor(authenticator.authenticate(QStringLiteral("Mở kho khoá Rovudova"))));
    QVERIFY(presenter.questions.isEmpty());
}

void TestPamAuthenticator::noStackKeepsTheVaultShut()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    ManualClock clock;
    ScriptedPresenter presenter;
    presenter.script = {password};
    PamAuthenticator authenticator(presenter, QStringLiteral("rovudova-unconfigured"));
    AppLock lock(defaults, clock, authenticator);
    QVERIFY(lock.isLocked());
    QVERIFY(!lock.canAuthenticate());
    QCoro::waitFor(lock.unlock());
    QVERIFY(lock.isLocked());
    QVERIFY(!QCoro::waitFor(lock.authenticate(QStringLiteral("Cho phép claude dùng OPENAI_API_KEY"))));
    QCOMPARE(presenter.presented, 0);
}

void TestPamAuthenticator::mainThreadRunsWhileTheUserThinks()
{
    ScriptedPresenter presenter;
    presenter.script = {password};
    presenter.thinkingTime = 200ms;
    PamAuthenticator authenticator(presenter);
    // The user takes a while to answer; the main thread keeps serving other work meanwhile.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(5ms);
    std::optional<bool> result;
    Async::start(recordAnswer(authenticator.authenticate(QStringLiteral("Mở kho khoá Rovudova")), &result));
    QVERIFY(!result);
    QTRY_VERIFY(result.has_value());
    QVERIFY(*result);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
}

void TestPamAuthenticator::overlappingRequestsEachAskTheirOwn()
{
    // Two requests at once, each with its own prompt; the second is answered first.
    struct HoldingPresenter final : PromptPresenter {
        QList<PasswordPrompt *> prompts;
        bool present(PasswordPrompt &prompt) override
        {
            prompts.append(&prompt);
            return true;
        }
        void dismiss(PasswordPrompt &prompt) override { prompts.removeOne(&prompt); }
    } presenter;
    PamAuthenticator authenticator(presenter);

    std::optional<bool> first, second;
    Async::start(recordAnswer(authenticator.authenticate(QStringLiteral("một")), &first));
    Async::start(recordAnswer(authenticator.authenticate(QStringLiteral("hai")), &second));
    QCOMPARE(presenter.prompts.size(), 2);
    PasswordPrompt *one = presenter.prompts.at(0);
    PasswordPrompt *two = presenter.prompts.at(1);
    QCOMPARE(one->reason(), QStringLiteral("một"));
    QTRY_VERIFY(one->isAnswering() && two->isAnswering());

    two->submit(password);
    QTRY_VERIFY(second.has_value());
    QCOMPARE(*second, true);
    QVERIFY(!first.has_value());
    one->cancel();
    QTRY_VERIFY(first.has_value());
    QCOMPARE(*first, false);
}

namespace {

QQuickWindow *promptWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible())
            return quick;
    }
    return nullptr;
}

// Types ASCII text into the window's focused item, key by key.
void type(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

template <typename T>
T *child(QQuickWindow *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

} // namespace

void TestPamAuthenticator::windowTakesThePassword()
{
    QmlPromptPresenter presenter;
    PamAuthenticator authenticator(presenter);
    std::optional<bool> result;
    Async::start(recordAnswer(authenticator.authenticate(QStringLiteral("Mở kho khoá Rovudova")), &result));

    QQuickWindow *window = nullptr;
    QTRY_VERIFY((window = promptWindow()));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(child<QQuickItem>(window, "reasonLabel")->property("text").toString(), QStringLiteral("Mở kho khoá Rovudova"));
    QCOMPARE(child<QQuickItem>(window, "userNameLabel")->property("text").toString(), PamAuthenticator::currentUserName());
    auto *field = child<QQuickItem>(window, "answerField");
    QTRY_VERIFY(field->isEnabled() && field->hasActiveFocus());

    // A wrong password first: the window says so and asks again.
    type(window, QStringLiteral("wrong"));
    QTest::keyClick(window, Qt::Key_Return);
    auto *error = child<QQuickItem>(window, "errorLabel");
    QTRY_COMPARE(error->property("text").toString(), QStringLiteral("Mật khẩu không đúng, hãy thử lại."));
    QTRY_VERIFY(field->isEnabled() && field->hasActiveFocus());
    QCOMPARE(field->property("text").toString(), QString());

    type(window, password);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, true);
    QTRY_VERIFY(!promptWindow());
}

void TestPamAuthenticator::windowCancelsOnEscape()
{
    QmlPromptPresenter presenter;
    PamAuthenticator authenticator(presenter);
    std::optional<bool> result;
    Async::start(recordAnswer(authenticator.authenticate(QStringLiteral("Mở kho khoá Rovudova")), &result));

    QQuickWindow *window = nullptr;
    QTRY_VERIFY((window = promptWindow()));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *field = child<QQuickItem>(window, "answerField");
    QTRY_VERIFY(field->isEnabled() && field->hasActiveFocus());
    type(window, password);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, false);
    QTRY_VERIFY(!promptWindow());
}

QTEST_MAIN(TestPamAuthenticator)
#include "tst_pamauthenticator.moc"
