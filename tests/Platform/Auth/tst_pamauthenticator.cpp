#include "App/PasswordWindow/QmlPromptPresenter.h"
#include "DesignSystem/Appearance.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Platform/Auth/AccountPassword.h"
#include "Platform/Auth/PamAuthenticator.h"
#include "Platform/Auth/PasswordPrompt.h"
#include "Platform/Auth/PromptPresenter.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(AccountPassword::Status)

// Real PAM, redirected by pam_wrapper (see CMakeLists.txt) to test stacks: "rovudova" checks
// the password with pam_matrix, "rovudova-silent" approves without asking, "rovudova-echo"
// shows a message and approves, and any other service has no stack at all.

namespace {

const QString password = QStringLiteral("correct horse");
// The stack of the test's PAM, and an account that has a password (whatever this machine's does).
const QString service = QStringLiteral("rovudova");
AuthRequest ask(const QString &reason) { return AuthRequest{reason, {}}; }
const PamConversation::AccountStatus withPassword = [](const QString &) { return AccountPassword::Status::usable; };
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
    void cleanupTestCase() { Appearance::install(nullptr); }
    void canAuthenticateNeedsAStack();
    void answers_data();
    void answers();
    void stackThatNeverAsksIsRefused_data();
    void stackThatNeverAsksIsRefused();
    void promptThatCannotBeShownRefuses();
    void noStackKeepsTheVaultShut();
    void accountWithoutAPasswordIsToldSo_data();
    void accountWithoutAPasswordIsToldSo();
    void accountStatusFromPasswd_data();
    void accountStatusFromPasswd();
    void accountStatusOfThisAccount();
    void mainThreadRunsWhileTheUserThinks();
    void overlappingRequestsEachAskTheirOwn();
    void windowTakesThePassword();
    void windowCancelsOnEscape();
    void windowKeepsTheKeyboardFromTheMainWindow();
    void windowLeavesNoCopyOfThePassword();

private:
    QTemporaryDir m_dir;
    // The prompt window's colours, as the application installs them, following a light desktop.
    FakeColorScheme m_desktop{ColorScheme::Light};
    Appearance m_appearance{m_desktop};
};

void TestPamAuthenticator::initTestCase()
{
    Appearance::install(&m_appearance);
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
    PamAuthenticator authenticator(presenter, service, withPassword);

    QCOMPARE(QCoro::waitFor(authenticator.authenticate(ask(QStringLiteral("Mở kho khoá Rovudova")))), approved);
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
    PamAuthenticator authenticator(presenter, service, withPassword);
    QVERIFY(authenticator.canAuthenticate());
    QVERIFY(!QCoro::waitFor(authenticator.authenticate(ask(QStringLiteral("Mở kho khoá Rovudova")))));
    QVERIFY(presenter.questions.isEmpty());
    QCOMPARE(presenter.notices, notices);
}

void TestPamAuthenticator::promptThatCannotBeShownRefuses()
{
    ScriptedPresenter presenter;
    presenter.canShow = false;
    presenter.script = {password};
    PamAuthenticator authenticator(presenter, service, withPassword);
    QVERIFY(!QCoro::waitFor(authenticator.authenticate(ask(QStringLiteral("Mở kho khoá Rovudova")))));
    QVERIFY(presenter.questions.isEmpty());
}

void TestPamAuthenticator::noStackKeepsTheVaultShut()
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    ManualClock clock;
    ScriptedPresenter presenter;
    presenter.script = {password};
    PamAuthenticator authenticator(presenter, QStringLiteral("rovudova-unconfigured"), withPassword);
    AppLock lock(defaults, clock, authenticator);
    QVERIFY(lock.isLocked());
    QVERIFY(!lock.canAuthenticate());
    QCoro::waitFor(lock.unlock());
    QVERIFY(lock.isLocked());
    QVERIFY(!QCoro::waitFor(lock.authenticate(QStringLiteral("Cho phép claude dùng OPENAI_API_KEY"))));
    QCOMPARE(presenter.presented, 0);
}

void TestPamAuthenticator::accountWithoutAPasswordIsToldSo_data()
{
    QTest::addColumn<AccountPassword::Status>("status");
    QTest::addColumn<bool>("told");
    QTest::newRow("no password") << AccountPassword::Status::none << true;
    QTest::newRow("password locked") << AccountPassword::Status::locked << true;
    QTest::newRow("a password") << AccountPassword::Status::usable << false;
    QTest::newRow("passwd cannot say") << AccountPassword::Status::unknown << false;
}

// Every try of an account without a password fails: the prompt says so from the start, and
// how to set one, never that the password was wrong.
void TestPamAuthenticator::accountWithoutAPasswordIsToldSo()
{
    QFETCH(AccountPassword::Status, status);
    QFETCH(bool, told);
    ScriptedPresenter presenter;
    presenter.script = {QString(), QStringLiteral("guess"), cancelWord};
    QStringList asked;
    PamAuthenticator authenticator(presenter, service, [&asked, status](const QString &login) {
        asked.append(login);
        return status;
    });
    QVERIFY(!QCoro::waitFor(authenticator.authenticate(ask(QStringLiteral("Mở kho khoá Rovudova")))));
    QCOMPARE(asked, QStringList{PamAuthenticator::currentUserName()});
    const QString login = PamAuthenticator::currentUserName();
    const QString message = QStringLiteral("Tài khoản “%1” chưa có mật khẩu dùng được, nên Rovudova không xác nhận được bạn. "
                                           "Đặt mật khẩu bằng lệnh passwd trong terminal (nếu không được: sudo passwd %1), "
                                           "rồi thử lại.")
                                .arg(login);
    QVERIFY(!presenter.errors.isEmpty());
    for (const QString &error : std::as_const(presenter.errors))
        QCOMPARE(error, told ? message : QStringLiteral("Mật khẩu không đúng, hãy thử lại."));
}

void TestPamAuthenticator::accountStatusFromPasswd_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<AccountPassword::Status>("status");
    QTest::newRow("a password") << QByteArray("lan P 2025-05-20 0 99999 7 -1\n") << AccountPassword::Status::usable;
    QTest::newRow("none") << QByteArray("lan NP 2025-05-20 0 99999 7 -1\n") << AccountPassword::Status::none;
    QTest::newRow("locked") << QByteArray("lan L 2025-05-20 0 99999 7 -1\n") << AccountPassword::Status::locked;
    QTest::newRow("another account") << QByteArray("root NP 2025-05-20 0 99999 7 -1\n") << AccountPassword::Status::unknown;
    QTest::newRow("another form") << QByteArray("passwd: permission denied\n") << AccountPassword::Status::unknown;
    QTest::newRow("nothing") << QByteArray() << AccountPassword::Status::unknown;
}

void TestPamAuthenticator::accountStatusFromPasswd()
{
    QFETCH(QByteArray, output);
    QFETCH(AccountPassword::Status, status);
    QCOMPARE(AccountPassword::parseStatus(output, QStringLiteral("lan")), status);
}

// What the real passwd says of this account, read as the conversation reads it.
void TestPamAuthenticator::accountStatusOfThisAccount()
{
    QProcess passwd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    passwd.setProcessEnvironment(env);
    passwd.start(QStringLiteral("passwd"), {QStringLiteral("-S")});
    QVERIFY(passwd.waitForFinished(10000));
    const QString login = PamAuthenticator::currentUserName();
    const AccountPassword::Status expected = AccountPassword::parseStatus(passwd.readAllStandardOutput(), login);
    QVERIFY(expected != AccountPassword::Status::unknown);
    QCOMPARE(AccountPassword::readStatus(login), expected);
}

void TestPamAuthenticator::mainThreadRunsWhileTheUserThinks()
{
    ScriptedPresenter presenter;
    presenter.script = {password};
    presenter.thinkingTime = 200ms;
    PamAuthenticator authenticator(presenter, service, withPassword);
    // The user takes a while to answer; the main thread keeps serving other work meanwhile.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(5ms);
    std::optional<bool> result;
    Async::start(recordAnswer(authenticator.authenticate(ask(QStringLiteral("Mở kho khoá Rovudova"))), &result));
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
    PamAuthenticator authenticator(presenter, service, withPassword);

    std::optional<bool> first, second;
    Async::start(recordAnswer(authenticator.authenticate(ask(QStringLiteral("một"))), &first));
    Async::start(recordAnswer(authenticator.authenticate(ask(QStringLiteral("hai"))), &second));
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

// An authentication through the real window, under way from the start.
struct WindowAuthentication {
    QmlPromptPresenter presenter;
    PamAuthenticator authenticator{presenter, service, withPassword};
    std::optional<bool> result;
    WindowAuthentication()
    {
        Async::start(recordAnswer(authenticator.authenticate(ask(QStringLiteral("Mở kho khoá Rovudova"))), &result));
    }
};

// Waits for the prompt's window and for its field to take keys.
void waitForField(QQuickWindow *&window, QQuickItem *&field)
{
    QTRY_VERIFY((window = promptWindow()));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    field = child<QQuickItem>(window, "answerField");
    QTRY_VERIFY(field->isEnabled() && field->hasActiveFocus());
}

} // namespace

void TestPamAuthenticator::windowTakesThePassword()
{
    QmlPromptPresenter presenter;
    PamAuthenticator authenticator(presenter, service, withPassword);
    std::optional<bool> result;
    Async::start(recordAnswer(authenticator.authenticate(ask(QStringLiteral("Mở kho khoá Rovudova"))), &result));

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
    WindowAuthentication session;
    QQuickWindow *window = nullptr;
    QQuickItem *field = nullptr;
    waitForField(window, field);
    if (QTest::currentTestFailed())
        return;
    type(window, password);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(session.result.has_value());
    QCOMPARE(*session.result, false);
    QTRY_VERIFY(!promptWindow());
}

// At a start the main window is activated beside the prompt, at times after it: the prompt
// takes the keyboard back, so that typing goes into its field. A window of another program
// would be left alone; within the application the question comes first.
void TestPamAuthenticator::windowKeepsTheKeyboardFromTheMainWindow()
{
    QWindow mainWindow;
    mainWindow.resize(300, 200);
    mainWindow.show();
    mainWindow.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));

    WindowAuthentication session;
    QQuickWindow *window = nullptr;
    QQuickItem *field = nullptr;
    waitForField(window, field);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(QGuiApplication::focusWindow(), window);

    // The main window's own activation arrives late: it has the keyboard for a moment.
    QSignalSpy focusMoved(qGuiApp, &QGuiApplication::focusWindowChanged);
    mainWindow.requestActivate();
    QTRY_VERIFY(std::any_of(focusMoved.cbegin(), focusMoved.cend(),
                            [&](const QList<QVariant> &move) { return move.first().value<QWindow *>() == &mainWindow; }));
    QTRY_COMPARE(QGuiApplication::focusWindow(), window);
    QVERIFY(field->hasActiveFocus());
    type(window, password);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(session.result.has_value());
    QCOMPARE(*session.result, true);
    QTRY_VERIFY(!promptWindow());
}

namespace {

// Memory the searches below live in, outside the heap and left out of what they search, so
// that the needle and the pages read are never taken for a copy of the password.
class Scratch {
public:
    explicit Scratch(size_t size) : m_size(size)
    {
        void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_data = p == MAP_FAILED ? nullptr : static_cast<char *>(p);
    }
    ~Scratch()
    {
        if (m_data) {
            explicit_bzero(m_data, m_size);
            munmap(m_data, m_size);
        }
    }
    char *data() const { return m_data; }
    size_t size() const { return m_size; }
    bool holds(quintptr address) const { return address >= quintptr(m_data) && address < quintptr(m_data) + m_size; }

private:
    char *m_data;
    size_t m_size;
};

// A password that appears nowhere in this program's text or data: random, and kept masked
// until it is typed key by key or laid out as a needle in scratch memory.
struct MaskedPassword {
    static constexpr char mask = 0x5A;
    QByteArray masked;
    static MaskedPassword random(int length)
    {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        MaskedPassword out;
        for (int i = 0; i < length; ++i)
            out.masked.append(char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)] ^ mask));
        return out;
    }
    char at(qsizetype i) const { return char(masked.at(i) ^ mask); }
    qsizetype size() const { return masked.size(); }
};

// A copy found in memory: where, and the bytes around it (never the password itself), which
// tell whose copy it is.
struct Copy {
    QString where;
    QByteArray before;
    QByteArray after;
    QString toString() const
    {
        auto printable = [](QByteArray bytes) {
            for (char &c : bytes)
                c = (c >= 0x20 && c < 0x7F) ? c : '.';
            return QString::fromLatin1(bytes);
        };
        return QStringLiteral("%1 between \"%2\" and \"%3\"").arg(where, printable(before), printable(after));
    }
};

// The first place of `needle` in [from, to), compared a byte at a time. glibc's memmem and
// memcmp load the needle into vector registers and leave it there; a lazy symbol binding or a
// signal during the search saves those registers on the stack, where the search then finds a
// copy it made itself. memchr broadcasts the first byte only.
const char *find(const char *from, const char *to, const char *needle, size_t length)
{
    const volatile char *wanted = needle;
    while (size_t(to - from) >= length) {
        const auto *first = static_cast<const char *>(memchr(from, wanted[0], size_t(to - from) - length + 1));
        if (!first)
            return nullptr;
        size_t i = 1;
        while (i < length && first[i] == wanted[i])
            ++i;
        if (i == length)
            return first;
        from = first + 1;
    }
    return nullptr;
}

// Where `needle` (in `scratch`, from offset 0, `length` bytes) lies in this process's readable
// memory, with the mapping it lies in; the scratch area itself is left out. Pages are read
// through /proc/self/mem into the scratch area after the needle.
QList<Copy> occurrences(const Scratch &scratch, size_t length)
{
    QList<Copy> found;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {{QStringLiteral("/proc/self/maps unreadable"), {}, {}}};
    const QList<QByteArray> lines = maps.readAll().split('\n');
    const int mem = ::open("/proc/self/mem", O_RDONLY);
    if (mem < 0)
        return {{QStringLiteral("/proc/self/mem unreadable"), {}, {}}};
    const char *needle = scratch.data();
    char *window = scratch.data() + length;
    const size_t windowSize = scratch.size() - length;
    auto around = [mem](quintptr from, quintptr lowest, quintptr highest) {
        constexpr quintptr span = 16;
        const quintptr begin = std::max(from, lowest), end = std::min(from + span, highest);
        QByteArray bytes(qsizetype(end > begin ? end - begin : 0), Qt::Uninitialized);
        const ssize_t got = bytes.isEmpty() ? 0 : pread(mem, bytes.data(), size_t(bytes.size()), off_t(begin));
        bytes.truncate(std::max<qsizetype>(0, got));
        return bytes;
    };
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields.at(1).startsWith('r'))
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        const quintptr start = range.value(0).toULongLong(nullptr, 16), end = range.value(1).toULongLong(nullptr, 16);
        const QByteArray name = fields.size() > 5 ? fields.at(5) : QByteArray("[anonymous]");
        if (scratch.holds(start) || name == "[vvar]" || name == "[vsyscall]")
            continue;
        for (quintptr at = start; at < end;) {
            const size_t want = std::min<size_t>(windowSize, end - at);
            const ssize_t got = pread(mem, window, want, off_t(at));
            if (got <= 0)
                break;
            for (const char *p = window; (p = find(p, window + got, needle, length)); ++p) {
                const quintptr address = at + quintptr(p - window);
                found.append({QStringLiteral("%1 at 0x%2").arg(QString::fromUtf8(name + ' ' + fields.at(0))).arg(address, 0, 16),
                              around(address < 16 ? 0 : address - 16, start, address), around(address + length, start, end)});
            }
            if (size_t(got) < want || at + size_t(got) >= end)
                break;
            // Overlap by the needle's length, so that a copy across two reads is seen.
            at += size_t(got) - (length - 1);
        }
    }
    ::close(mem);
    return found;
}

} // namespace

void TestPamAuthenticator::windowLeavesNoCopyOfThePassword()
{
    // A password of this test's own, known to pam_matrix through a file written without a
    // buffer of Qt's; the one in initTestCase is a literal of this program.
    const MaskedPassword secret = MaskedPassword::random(24);
    const QString user = PamAuthenticator::currentUserName();
    const QByteArray passdb = QFile::encodeName(m_dir.filePath(QStringLiteral("passdb-memory")));
    {
        Scratch line(4096);
        size_t n = 0;
        const QByteArray head = user.toUtf8() + ':';
        std::memcpy(line.data(), head.constData(), size_t(head.size()));
        n += size_t(head.size());
        for (qsizetype i = 0; i < secret.size(); ++i)
            line.data()[n++] = secret.at(i);
        std::memcpy(line.data() + n, ":rovudova\n", 10);
        n += 10;
        const int fd = ::open(passdb.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, line.data(), n), ssize_t(n));
        ::close(fd);
    }
    const QByteArray previous = qgetenv("PAM_MATRIX_PASSWD");
    qputenv("PAM_MATRIX_PASSWD", passdb);
    auto restore = qScopeGuard([&] { qputenv("PAM_MATRIX_PASSWD", previous); });

    {
        WindowAuthentication session;
        QQuickWindow *window = nullptr;
        QQuickItem *field = nullptr;
        waitForField(window, field);
        if (QTest::currentTestFailed())
            return;
        for (qsizetype i = 0; i < secret.size(); ++i)
            QTest::keyClick(window, secret.at(i));
        QTest::keyClick(window, Qt::Key_Return);
        // The field gave its text away whole: nothing left to show or to undo.
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(field->property("canUndo").toBool(), false);
        QTRY_VERIFY(session.result.has_value());
        QCOMPARE(*session.result, true);
        QTRY_VERIFY(!promptWindow());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);

    // The password as UTF-16 (Qt's text) and as UTF-8 (what PAM is handed).
    for (const bool utf16 : {true, false}) {
        const size_t length = size_t(secret.size()) * (utf16 ? 2 : 1);
        Scratch scratch(4 * 1024 * 1024);
        QVERIFY(scratch.data());
        for (qsizetype i = 0; i < secret.size(); ++i) {
            if (utf16) {
                scratch.data()[2 * i] = secret.at(i);
                scratch.data()[2 * i + 1] = 0;
            } else {
                scratch.data()[i] = secret.at(i);
            }
        }
        QList<Copy> copies = occurrences(scratch, length);
        // The test's own PAM module reads its plain-text password database with stdio, on the
        // transaction's thread: the buffer it frees holds the database's line, "<user>:<password>:
        // rovudova", in that thread's malloc arena. That copy is the fixture's (a real stack
        // reads hashes); no code of ours forms that line, so exactly it is left out.
        const QByteArray lineHead = user.toUtf8() + ':';
        const auto fixture = std::remove_if(copies.begin(), copies.end(), [&](const Copy &copy) {
            return !utf16 && copy.before.endsWith(lineHead) && copy.after.startsWith(":rovudova\n");
        });
        for (auto it = fixture; it != copies.end(); ++it)
            qInfo() << "pam_matrix's reading of its database:" << it->toString();
        copies.erase(fixture, copies.end());
        QStringList where;
        for (const Copy &copy : copies)
            where.append(copy.toString());
        QVERIFY2(copies.isEmpty(), qPrintable((utf16 ? QStringLiteral("UTF-16: ") : QStringLiteral("UTF-8: ")) + where.join(u", ")));
    }
}

QTEST_MAIN(TestPamAuthenticator)
#include "tst_pamauthenticator.moc"
