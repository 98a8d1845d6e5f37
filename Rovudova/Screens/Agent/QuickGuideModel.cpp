/*
 * Runs the quick guide: builds its page texts, moves between the pages and connects the agents
 * from inside it. The position is kept in m_page, but display goes through shownPage(), which caps
 * it at the last page. Connecting goes from the key names to the home folder and agent files, then
 * to the cy installer, whose result comes back through bridge signals into m_installError. That
 * text must be empty for the guide to count as connected.
 */
#include "Screens/Agent/QuickGuideModel.h"

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "App/AppServices.h"
#include "App/QuickGuide.h"
#include "Core/AppLanguage.h"
#include "Screens/Agent/AgentScreenServices.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QPointer>

#include <algorithm>

QuickGuideModel::QuickGuideModel(QObject *parent)
    : QuickGuideModel(AppServices::current(), AgentScreenServices::current(), parent)
{
}

QuickGuideModel::QuickGuideModel(AppServices &app, AgentScreenServices &agent, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_agent(agent)
{
    AgentGlobal &global = m_agent.global;
    connect(&global, &AgentGlobal::isOnChanged, this, &QuickGuideModel::agentChanged);
    connect(&global, &AgentGlobal::writtenChanged, this, &QuickGuideModel::agentChanged);
    // The installer reports by toast, which fades; the guide keeps a failure in view.
    connect(&m_agent.bridge, &AgentBridge::cliInstallFailed, this, &QuickGuideModel::setInstallError);
    // A successful installation clears an earlier failure, which lets agentConnected() turn true
    // again.
    connect(&m_agent.bridge, &AgentBridge::cliInstalled, this, [this] { setInstallError({}); });
    // Texts made here follow a switch of language at once.
    connect(&m_app.language, &LanguageSwitcher::languageChanged, this, [this] {
        Q_EMIT textsChanged();
        Q_EMIT labelsChanged();
        Q_EMIT agentChanged();
    });
}

// The number of entries must equal pageCount(), a literal 6, because testState() indexes this list
// with shownPage(), which goes up to 5. The proof name is worked into the third page's body and
// the last page's chip.
QList<QuickGuideModel::Page> QuickGuideModel::pages(const QString &proof)
{
    return {
        {QStringLiteral("lock.shield.fill"), CYCardStyle::Mint, Tr::tr("Chỉ trên máy bạn & đám mây của bạn"),
         Tr::tr("Key được mã hoá ngay trên máy. Không có máy chủ Rovudova."),
         {Tr::tr("AES-256"), Tr::tr("Đám mây riêng tư"), Tr::tr("Không tài khoản")}, true, false},
        {QStringLiteral("doc.on.clipboard.fill"), CYCardStyle::Sky, Tr::tr("Copy là lưu"),
         Tr::tr("Copy key hay tải tệp key về (AWS, Google, .pem…) — một thẻ nhỏ ở góc màn hình gợi ý cất vào kho."),
         {Tr::tr("Ctrl+Alt+K"), Tr::tr("Downloads"), Tr::tr("Tự xoá clipboard")}, false, false},
        {QStringLiteral("sparkles"), CYCardStyle::Lilac, Tr::tr("Agent gọi tool, không cầm key"),
         Tr::text("Kết nối một lần, Claude, Cursor, Codex, Gemini có sẵn tool Rovudova. Agent xin dùng key, bạn chạm %@, "
                  "kết quả trả về đã che giá trị.",
                  proof),
         {Tr::tr("MCP"), Tr::tr("Che giá trị"), Tr::tr("cy run")}, false, true},
        {QStringLiteral("dot.radiowaves.left.and.right"), CYCardStyle::Sand, Tr::tr("Lộ key? Bé Chốt báo ngay"),
         Tr::tr("Quét lịch sử AI agent & shell ngay trên máy. Key bị lộ → nhắc rotate; key chưa lưu → gợi ý cất vào kho."),
         {Tr::tr("Chỉ đọc"), Tr::tr("Không gửi đi"), Tr::tr("Lịch sử quét")}, false, false},
        {QStringLiteral("person.2.fill"), CYCardStyle::Sky, Tr::tr("Chia sẻ key cho nhóm"),
         Tr::tr("Tạo nhóm, mời bằng link. Thành viên chỉ xem & dùng; Quản lý mới thêm, sửa, rotate."),
         {Tr::tr("Đám mây riêng tư"), Tr::tr("Thành viên · Quản lý")}, false, false},
        {QStringLiteral("wand.and.stars"), CYCardStyle::Mint, Tr::tr("Mật khẩu mạnh trong 1 chạm"),
         Tr::tr("Tạo, lưu và điền mật khẩu trên web với tiện ích trình duyệt."),
         {Tr::tr("Ctrl+Alt+P"), proofChip(proof)}, false, false},
    };
}

QString QuickGuideModel::proofChip(const QString &proof)
{
    if (proof.isEmpty())
        return proof;
    // The first character may lie outside the basic plane: one code point, whatever its length.
    const qsizetype length = proof.size() > 1 && proof.at(0).isHighSurrogate() && proof.at(1).isLowSurrogate() ? 2 : 1;
    // Just the first code point is raised and the rest is kept as it came: "touch ID" becomes
    // "Touch ID".
    return proof.left(length).toUpper() + proof.mid(length);
}

QStringList QuickGuideModel::keyNames(const VaultQueries &vault)
{
    QStringList names;
    // Names follow the order of items(), and equal names are kept.
    for (const Secret &secret : vault.items())
        names.append(secret.effectiveEnvName());
    return names;
}

QString QuickGuideModel::proof() const { return m_app.lock.biometryName(); }

int QuickGuideModel::pageCount() const { return 6; }

void QuickGuideModel::setPage(int page)
{
    // A negative page becomes 0, but one past the end is stored as given; shownPage() caps it on
    // reading.
    page = std::max(page, 0);
    if (page == m_page)
        return;
    // The labels depend on being on the first or last page, so both are noted before the move.
    // Going from 0 to 1 emits labelsChanged as well, 2 to 3 emits pageChanged alone, and so does 5
    // to 9, as page 5 stays shown.
    const bool wasLast = shownPage() == pageCount() - 1;
    const bool wasFirst = shownPage() == 0;
    m_page = page;
    Q_EMIT pageChanged();
    if (wasLast != (shownPage() == pageCount() - 1) || wasFirst != (shownPage() == 0))
        Q_EMIT labelsChanged();
}

// With 6 pages a stored 9 gives 5, and a stored 3 gives 3.
int QuickGuideModel::shownPage() const { return std::min(m_page, pageCount() - 1); }

QVariant QuickGuideModel::pagesValue() const
{
    QVariantList rows;
    for (const Page &page : pages(proof())) {
        rows.append(QVariantMap{
            {QStringLiteral("icon"), page.icon},
            {QStringLiteral("style"), int(page.style)},
            {QStringLiteral("title"), page.title},
            {QStringLiteral("body"), page.body},
            {QStringLiteral("chips"), page.chips},
            {QStringLiteral("storage"), page.storage},
            {QStringLiteral("mcp"), page.mcp},
        });
    }
    return rows;
}

QVariant QuickGuideModel::dots() const
{
    QVariantList rows;
    // One dot per page: with page 2 shown, six rows come out and the third is wide.
    for (int i = 0; i < pageCount(); ++i)
        rows.append(QVariantMap{{QStringLiteral("wide"), i == shownPage()}});
    return rows;
}

QString QuickGuideModel::backLabel() const { return shownPage() == 0 ? QString() : Tr::tr("Quay lại"); }

QString QuickGuideModel::nextLabel() const
{
    return shownPage() == pageCount() - 1 ? Tr::tr("Bắt đầu dùng") : Tr::tr("Tiếp");
}

QString QuickGuideModel::toolSubtitle() const { return Tr::text("%@ · che giá trị", proof()); }

// A failed cy installation counts as not connected even while the agents are on.
bool QuickGuideModel::agentConnected() const { return m_agent.global.isOn() && m_installError.isEmpty(); }

// Receives cliInstallFailed directly, and an empty message from the success handler. The text
// feeds agentConnected() and through it agentLabel(), hence agentChanged.
void QuickGuideModel::setInstallError(const QString &message)
{
    if (message == m_installError)
        return;
    m_installError = message;
    Q_EMIT agentChanged();
}

QString QuickGuideModel::agentLabel() const
{
    // An empty label means not connected; being connected with no application found has its own
    // text below.
    if (!agentConnected())
        return {};
    const QStringList names = m_agent.global.connectedAppNames();
    if (names.isEmpty())
        return Tr::tr("Đã bật — chưa thấy app AI nào trên máy");
    return Tr::text("Đã kết nối %@", names.join(QStringLiteral(", ")));
}

// Moves from the page shown, so that a page set past the end goes back from the last one
// and finishes there.
void QuickGuideModel::back()
{
    // With 9 stored and 6 pages, the shown 5 leads to 4, not to 8.
    if (shownPage() > 0)
        setPage(shownPage() - 1);
}

void QuickGuideModel::nextOrFinish()
{
    // From page 4 this moves to 5; on page 5 the sum is 6 and the guide finishes.
    if (shownPage() + 1 >= pageCount())
        finish();
    else
        setPage(shownPage() + 1);
}

void QuickGuideModel::skip() { finish(); }

void QuickGuideModel::finish()
{
    // The last page and skip() both end here, so the setting is written either way, before
    // closed() goes out.
    m_app.defaults.setValue(QLatin1String(QuickGuide::seenKey), true);
    Q_EMIT closed();
}

void QuickGuideModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void QuickGuideModel::connectAgents()
{
    // connectAgentsTask() repeats this check for callers that await it directly.
    if (m_busy)
        return;
    Async::start(connectAgentsTask());
}

QCoro::Task<> QuickGuideModel::connectAgentsTask()
{
    if (m_busy)
        co_return;
    // The guide may close while a dialog is open: after an await only the services, which
    // outlive it, are sure to be there.
    QPointer<QuickGuideModel> self(this);
    AgentBridge &bridge = m_agent.bridge;
    // Collected before the first await, while m_app can still be reached through this object.
    const QStringList names = keyNames(m_app.store.queries());
    setBusy(true);

    // A file that could not be written stays in the global lastError, which the Agent tab
    // shows; the guide says nothing of its own.
    if (!co_await connectAgentsInHome(m_agent, names)) {
        // Reached when the result is empty. A result holding false, a home folder that could not
        // be entered, passes the test above and still goes on to the installer.
        if (self)
            self->setBusy(false);
        co_return;
    }
    // The installer stores where it put cy, and says so, or why not, through its signals.
    if (!bridge.isCLIInstalled())
        co_await bridge.installCLI();
    // Busy ends when the installer returns, whatever its outcome; a failure message arrives
    // separately through setInstallError().
    if (self)
        self->setBusy(false);
}

QVariantMap QuickGuideModel::testState() const
{
    const QList<Page> all = pages(proof());
    // A reference into all, which has to live until the map is built.
    const Page &shown = all.at(shownPage());
    return {
        {QStringLiteral("page"), shownPage()},
        {QStringLiteral("title"), shown.title},
        {QStringLiteral("chips"), shown.chips},
        {QStringLiteral("back"), backLabel()},
        {QStringLiteral("next"), nextLabel()},
        {QStringLiteral("agent"),
         QVariantMap{{QStringLiteral("connected"), agentConnected()},
                     {QStringLiteral("label"), agentLabel()},
                     {QStringLiteral("installError"), m_installError},
                     {QStringLiteral("busy"), m_busy}}},
    };
}
