#include "GalleryVaults.h"

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/AgentProjects.h"
#include "App/AppRouter.h"
#include "AppFixture.h"
#include "Core/AppLanguage.h"
#include "Detection/Detection.h"
#include "Detection/ServiceProvider.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Screens/Agent/AgentScreenServices.h"
#include "Screens/Agent/QuickGuideModel.h"
#include "Screens/Safety/FakeCleanupService.h"
#include "Screens/Vault/SecretLook.h"
#include "Screens/Vault/VaultListModel.h"
#include "ScriptedScanPanelScanner.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/DateText.h"
#include "Support/UserDefaults.h"
#include "Watchers/CleanupCatalogue.h"
#include "Watchers/DiskMonitor.h"

#include <QDir>
#include <QJSEngine>
#include <QTemporaryDir>

namespace {

GalleryVaults *instance = nullptr;
constexpr qint64 day = 24 * 3600;

Secret key(const QString &name, SecretKind kind, const QString &service, const QString &envName, const QString &value)
{
    Secret s = makeSecret(name, value);
    s.kind = kind;
    s.service = service;
    s.envName = envName;
    return s;
}

// A key in two parts found three times: once with its first value (since rotated), once
// dismissed as not a real key, once still active.
void seedFieldsAndExposures(AppFixture &f)
{
    VaultStore &store = f.store();
    ManualClock &clock = f.vault.clock;
    const QDateTime now = clock.now();
    clock.setNow(now.addSecs(-12 * day));
    Secret billing = key(QStringLiteral("Stripe billing"), SecretKind::apiKey, QStringLiteral("stripe"),
                         QStringLiteral("STRIPE_SECRET_KEY"), QStringLiteral("sk_live_FAKEfakeFAKEfake0014"));
    billing.fields = QList<SecretField>{
        SecretField{QUuid::createUuid(), QStringLiteral("Publishable key"), QStringLiteral("STRIPE_PUBLISHABLE_KEY"),
                    QStringLiteral("pk_live_FAKEfakeFAKEfake0015"), false},
        SecretField{QUuid::createUuid(), QStringLiteral("Webhook secret"), QStringLiteral("STRIPE_WEBHOOK_SECRET"),
                    QStringLiteral("whsec_FAKEfakeFAKEfake0016"), true}};
    Secret stored = *store.add(billing);
    clock.setNow(now.addSecs(-10 * day));
    store.recordExposure(stored.id, QStringLiteral("Cursor"),
                         QStringLiteral("~/Library/Application Support/Cursor/User/workspaceStorage/4f1c2a9e/state.vscdb"),
                         stored.fingerprint());
    clock.setNow(now.addSecs(-8 * day));
    stored = *store.queries().secretWithID(stored.id);
    stored.value = QStringLiteral("sk_live_FAKEfakeFAKEfake0017");
    store.update(stored);
    clock.setNow(now.addSecs(-5 * day));
    store.recordExposure(stored.id, QStringLiteral("zsh history"), QStringLiteral("~/.zsh_history"), stored.fingerprint());
    store.dismissExposures(stored.id);
    clock.setNow(now.addSecs(-2 * day));
    store.recordExposure(stored.id, QStringLiteral("Claude Code"), QStringLiteral("~/.claude/projects/billing/3c9d.jsonl"),
                         stored.fingerprint());
    clock.setNow(now);
}

void seed(AppFixture &f)
{
    VaultStore &store = f.store();
    ManualClock &clock = f.vault.clock;
    store.upsertTeam(makeTeam(QStringLiteral("zone-a"), QStringLiteral("Nhóm Backend"), true));
    const QDateTime later = clock.now().addSecs(40 * day);
    const auto add = [&](Secret secret) {
        clock.advanceSeconds(60);
        return *store.add(std::move(secret));
    };
    // Made-up values of the right shapes (fake keys).
    Secret due = key(QStringLiteral("AWS staging"), SecretKind::apiKey, QStringLiteral("aws"), QStringLiteral("AWS_ACCESS_KEY_ID"),
                     QStringLiteral("AKIAFAKEFAKEFAKE0001"));
    due.rotateEveryDays = 30;
    add(due);
    Secret expired = key(QStringLiteral("Slack bot"), SecretKind::token, QStringLiteral("slack"), QStringLiteral("SLACK_BOT_TOKEN"),
                         QStringLiteral("xoxb-FAKEfakeFAKEfake0002"));
    expired.expiresAt = later.addSecs(-day);
    add(expired);
    Secret soon = key(QStringLiteral("Mật khẩu máy chủ"), SecretKind::password, QString(), QString(), QStringLiteral("hunter22"));
    soon.expiresAt = later.addSecs(2 * day);
    add(soon);
    add(key(QStringLiteral("Deploy key"), SecretKind::sshKey, QStringLiteral("ssh"), QString(),
            QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\nFAKE\n-----END OPENSSH PRIVATE KEY-----")));
    add(key(QStringLiteral("Wifi văn phòng"), SecretKind::other, QString(), QString(), QStringLiteral("FAKE-wifi-0005-pass")));
    add(key(QStringLiteral("Nội bộ"), SecretKind::apiKey, QStringLiteral("acme"), QStringLiteral("ACME_KEY"),
            QStringLiteral("acme-FAKEfakeFAKE0006")));
    const Secret exposed = add(key(QStringLiteral("OpenAI production"), SecretKind::apiKey, QStringLiteral("openai"),
                                   QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0007")));
    add(key(QStringLiteral("Google / Gemini"), SecretKind::apiKey, QStringLiteral("google"), QStringLiteral("GEMINI_API_KEY"),
            QStringLiteral("AIzaFAKEfakeFAKEfakeFAKE0008")));
    // The detail pages' own: a key of a team this computer may only read, and a password
    // with every information row and a note.
    store.upsertTeam(makeTeam(QStringLiteral("zone-b"), QStringLiteral("Kế toán"), false));
    // The editor's vault picker: a second team to choose.
    store.upsertTeam(makeTeam(QStringLiteral("zone-c"), QStringLiteral("Nhóm Mobile"), true));
    Secret readOnly = key(QStringLiteral("Stripe kế toán"), SecretKind::apiKey, QStringLiteral("stripe"),
                          QStringLiteral("STRIPE_SECRET_KEY"), QStringLiteral("sk_live_FAKEfakeFAKEfake0012"));
    readOnly.team = QStringLiteral("owner/zone-b");
    const Secret readOnlyKey = add(readOnly);
    Secret password = key(QStringLiteral("GitHub admin"), SecretKind::password, QStringLiteral("github"),
                          QStringLiteral("GITHUB_ADMIN_PASSWORD"), QStringLiteral("FAKE-correct-horse-0013"));
    password.rotateEveryDays = 90;
    password.expiresAt = later.addSecs(3 * day);
    password.note = QStringLiteral("Tài khoản quản trị của tổ chức.\nMã khôi phục nằm trong két sắt văn phòng.");
    const Secret passwordKey = add(password);
    Secret team = key(QStringLiteral("GitHub deploy"), SecretKind::token, QStringLiteral("github"), QStringLiteral("GITHUB_TOKEN"),
                      QStringLiteral("ghp_FAKEfakeFAKEfakeFAKE0009"));
    team.isFavorite = true;
    team.team = QStringLiteral("owner/zone-a");
    add(team);
    clock.setNow(later);
    store.recordExposure(exposed.id, QStringLiteral("Claude Code"), QStringLiteral("~/.claude/projects/demo.jsonl"),
                         exposed.fingerprint());
    store.recordExposure(readOnlyKey.id, QStringLiteral("zsh history"), QStringLiteral("~/.zsh_history"),
                         readOnlyKey.fingerprint());
    clock.advanceSeconds(-26 * 3600);
    store.markCopied(passwordKey.id);
    clock.advanceSeconds(24 * 3600);
    store.markAgentUse(passwordKey.id);
    clock.setNow(later);
    seedFieldsAndExposures(f);
    store.suggest(Detection::detect(QStringLiteral("sk_live_FAKEfakeFAKEfakeFAKE0010")), SecretSuggestion::Clipboard{});
    store.suggest(Detection::detect(QStringLiteral("ghp_FAKEfakeFAKEfakeFAKEfakeFAKEfake0011")), SecretSuggestion::Agent{QStringLiteral("claude")});
}

// Two teams, a personal key and a key of each.
void seedTwoTeams(AppFixture &f)
{
    VaultStore &store = f.store();
    store.upsertTeam(makeTeam(QStringLiteral("zone-a"), QStringLiteral("Nhóm Backend"), true));
    store.upsertTeam(makeTeam(QStringLiteral("zone-b"), QStringLiteral("Nhóm Web"), true));
    Secret mine = key(QStringLiteral("OpenAI cá nhân"), SecretKind::apiKey, QStringLiteral("openai"),
                      QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0021"));
    mine.isFavorite = true;
    Secret backend = key(QStringLiteral("Stripe backend"), SecretKind::apiKey, QStringLiteral("stripe"),
                         QStringLiteral("STRIPE_SECRET_KEY"), QStringLiteral("sk_live_FAKEfakeFAKEfake0022"));
    backend.team = QStringLiteral("owner/zone-a");
    Secret web = key(QStringLiteral("Vercel deploy"), SecretKind::token, QStringLiteral("vercel"), QStringLiteral("VERCEL_TOKEN"),
                     QStringLiteral("FAKEfakeFAKEfakeFAKE0023"));
    web.team = QStringLiteral("owner/zone-b");
    for (const Secret &secret : {mine, backend, web}) {
        f.vault.clock.advanceSeconds(60);
        store.add(secret);
    }
}

// The Safety screen's fixture: two keys exposed (one in two histories), one overdue, one
// expired, one expiring in three days, three keys and a pair sharing values, and safe keys.
void seedSafety(AppFixture &f)
{
    VaultStore &store = f.store();
    ManualClock &clock = f.vault.clock;
    const QDateTime now = clock.now();
    const auto add = [&](Secret secret) {
        clock.advanceSeconds(60);
        return *store.add(std::move(secret));
    };
    // Made-up values of the right shapes (fake keys).
    clock.setNow(now.addSecs(-45 * day));
    Secret overdue = key(QStringLiteral("AWS staging"), SecretKind::apiKey, QStringLiteral("aws"), QStringLiteral("AWS_ACCESS_KEY_ID"),
                         QStringLiteral("AKIAFAKEFAKEFAKE0101"));
    overdue.rotateEveryDays = 30;
    add(overdue);
    clock.setNow(now.addSecs(-10 * day));
    Secret expired = key(QStringLiteral("Slack bot"), SecretKind::token, QStringLiteral("slack"), QStringLiteral("SLACK_BOT_TOKEN"),
                         QStringLiteral("xoxb-FAKEfakeFAKEfake0102"));
    expired.expiresAt = now.addSecs(-2 * day);
    add(expired);
    Secret soon = key(QStringLiteral("Mật khẩu máy chủ"), SecretKind::password, QString(), QString(), QStringLiteral("FAKE-server-0103"));
    soon.expiresAt = now.addSecs(3 * day + 3600);
    add(soon);
    for (const QString &name : {QStringLiteral("Resend dev"), QStringLiteral("Resend staging"), QStringLiteral("Resend prod")})
        add(key(name, SecretKind::apiKey, QStringLiteral("resend"), QStringLiteral("RESEND_API_KEY"), QStringLiteral("re_FAKEfakeFAKEfake0104")));
    for (const QString &name : {QStringLiteral("Wifi văn phòng"), QStringLiteral("Wifi nhà")})
        add(key(name, SecretKind::other, QString(), QString(), QStringLiteral("FAKE-wifi-0105-pass")));
    add(key(QStringLiteral("Google / Gemini"), SecretKind::apiKey, QStringLiteral("google"), QStringLiteral("GEMINI_API_KEY"),
            QStringLiteral("AIzaFAKEfakeFAKEfakeFAKE0106")));
    const Secret openai = add(key(QStringLiteral("OpenAI production"), SecretKind::apiKey, QStringLiteral("openai"),
                                  QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0107")));
    const Secret stripe = add(key(QStringLiteral("Stripe live"), SecretKind::apiKey, QStringLiteral("stripe"),
                                  QStringLiteral("STRIPE_SECRET_KEY"), QStringLiteral("sk_live_FAKEfakeFAKEfake0108")));
    clock.setNow(now);
    store.recordExposure(openai.id, QStringLiteral("Claude Code"), QStringLiteral("~/.claude/projects/demo.jsonl"), openai.fingerprint());
    store.recordExposure(openai.id, QStringLiteral("zsh history"), QStringLiteral("~/.zsh_history"), openai.fingerprint());
    store.recordExposure(stripe.id, QStringLiteral("Codex"), QStringLiteral("~/.codex/sessions/2026/rollout.jsonl"), stripe.fingerprint());
}

// What a scan found: keys seen in the shell's history and unsaved keys from every origin.
void seedFindings(AppFixture &f)
{
    VaultStore &store = f.store();
    // Made-up values of the right shapes (fake keys).
    const Secret openai = *store.add(key(QStringLiteral("OpenAI production"), SecretKind::apiKey, QStringLiteral("openai"),
                                         QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0201")));
    const Secret stripe = *store.add(key(QStringLiteral("Stripe live"), SecretKind::apiKey, QStringLiteral("stripe"),
                                         QStringLiteral("STRIPE_SECRET_KEY"), QStringLiteral("sk_live_FAKEfakeFAKEfake0202")));
    const QStringList files{QStringLiteral("~/.zsh_history"), QStringLiteral("~/.bash_history"),
                            QStringLiteral("~/.local/share/fish/fish_history"),
                            QStringLiteral("~/projects/rovudova-demo/.history/2026-12-16-session-with-a-very-long-name.log"),
                            QStringLiteral("~/.zhistory")};
    for (const QString &file : files)
        store.recordExposure(openai.id, QStringLiteral("Shell"), file, openai.fingerprint());
    store.recordExposure(stripe.id, QStringLiteral("Shell"), files.constFirst(), stripe.fingerprint());
    const auto detected = [](const QString &value, SecretKind kind, const QString &provider) {
        Detection d;
        d.value = value;
        d.kind = kind;
        if (!provider.isEmpty())
            d.provider = ServiceProvider::forID(provider);
        return d;
    };
    store.suggest(detected(QStringLiteral("FAKE-plain-password-0207"), SecretKind::password, QString()),
                  SecretSuggestion::Clipboard{});
    store.suggest(detected(QStringLiteral("sk-ant-FAKEfakeFAKEfake0206"), SecretKind::apiKey, QStringLiteral("anthropic")),
                  SecretSuggestion::Agent{QStringLiteral("Claude Code")});
    store.suggest(detected(QStringLiteral("AKIAFAKEFAKEFAKE0205"), SecretKind::apiKey, QStringLiteral("aws")),
                  SecretSuggestion::DownloadedFile{QStringLiteral("/home/ana/Downloads/rootkey-credentials.csv")});
    store.suggest(detected(QStringLiteral("xoxb-FAKEfakeFAKEfake0204"), SecretKind::token, QStringLiteral("slack")),
                  SecretSuggestion::AgentHistory{QStringLiteral("Claude Code"),
                                                 QStringLiteral("~/.claude/projects/-home-ana-projects-rovudova-demo/"
                                                                "8f3a91c2-d4e5-b6a7-c8d9-session.jsonl")});
    store.suggest(detected(QStringLiteral("ghp_FAKEfakeFAKEfakeFAKEfakeFAKEfake0203"), SecretKind::token, QStringLiteral("github")),
                  SecretSuggestion::AgentHistory{QStringLiteral("Shell"), QStringLiteral("~/.zsh_history")});
}

ScanRecord::Finding scanFinding(bool exposed, const QString &title, const QString &masked, const QString &source,
                                const QString &location)
{
    ScanRecord::Finding f;
    f.kind = exposed ? ScanRecord::Finding::Kind::exposed : ScanRecord::Finding::Kind::unsaved;
    f.title = title;
    f.masked = masked;
    f.source = source;
    f.location = location;
    return f;
}

ScanRecord scanRecord(const QDateTime &date, bool manual, qint64 files, qint64 bytes, double duration, bool stopped)
{
    ScanRecord r;
    r.date = date;
    r.manual = manual;
    r.files = files;
    r.bytes = bytes;
    r.duration = duration;
    r.stopped = stopped;
    return r;
}

ScanRecord detailedRecord(const QDateTime &now)
{
    ScanRecord r = scanRecord(now.addSecs(-3600), true, 214, 86'400'000, 75.9, false);
    r.findings = {scanFinding(true, QStringLiteral("OpenAI production"), QStringLiteral("sk-p••••••0201"), QStringLiteral("Shell"),
                              QStringLiteral("~/.zsh_history")),
                  scanFinding(false, QStringLiteral("GitHub"), QStringLiteral("ghp_••••••0203"), QStringLiteral("Claude Code"),
                              QStringLiteral("~/.claude/projects/-home-ana-projects-rovudova-demo/8f3a91c2-d4e5-b6a7-session.jsonl"))};
    r.sources = {{QStringLiteral("claude-code"), QStringLiteral("Claude Code"), QStringLiteral("found"), 1},
                 {QStringLiteral("codex"), QStringLiteral("Codex"), QStringLiteral("clean"), 0},
                 {QStringLiteral("gemini"), QStringLiteral("Gemini CLI / Antigravity"), QStringLiteral("clean"), 12},
                 {QStringLiteral("cursor"), QStringLiteral("Cursor"), QStringLiteral("skipped"), 0},
                 {QStringLiteral("aider"), QStringLiteral("Aider"), QStringLiteral("missing"), 0},
                 {QStringLiteral("shell"), QStringLiteral("Shell"), QStringLiteral("found"), 1}};
    return r;
}

} // namespace

GalleryVaults::GalleryVaults(LanguageSwitcher &language, QObject *parent)
    : QObject(parent)
    , m_language(language)
    , m_empty(std::make_unique<AppFixture>(QStringList(), &language))
    , m_seeded(std::make_unique<AppFixture>(QStringList(), &language))
    , m_twoTeams(std::make_unique<AppFixture>(QStringList(), &language))
    , m_safety(std::make_unique<AppFixture>(QStringList(), &language))
    , m_findings(std::make_unique<AppFixture>(QStringList(), &language))
{
    m_empty->unlock();
    m_seeded->unlock();
    m_twoTeams->unlock();
    m_safety->unlock();
    seedSafety(*m_safety);
    m_findings->unlock();
    seedFindings(*m_findings);
    seed(*m_seeded);
    seedTwoTeams(*m_twoTeams);
    // The views the pages draw read the seeded vault; the Safety screen's disk card a disk
    // of its own.
    m_seeded->services.diskMonitor = &monitor(412'000'000'000, 994'000'000'000);
    AppServices::install(&m_seeded->services);
    connect(&m_language, &LanguageSwitcher::languageChanged, this, &GalleryVaults::rowsChanged);
    instance = this;
}

// The agent services of one guide: a home of its own with the agents the state names.
struct GalleryVaults::Guide {
    QTemporaryDir home;
    // Settings of its own: the connection is stored in them.
    std::unique_ptr<UserDefaults> defaults;
    ProcFsProcessTable processes;
    FakeFolderDialog folderDialog;
    FakeFileManager fileManager;
    std::unique_ptr<AgentGlobal> global;
    std::unique_ptr<AgentProjects> projects;
    std::unique_ptr<AgentBridge> bridge;
    std::unique_ptr<AgentScreenServices> services;
    std::unique_ptr<QuickGuideModel> model;
};

// A disk monitor over a fixed reading, with the services it needs of its own.
struct GalleryVaults::Disk {
    FakeSystemSounds sounds;
    FakeOneShotTimer timer;
    std::unique_ptr<SuggestionPanel> panel;
    std::unique_ptr<DiskMonitor> monitor;
    std::unique_ptr<DiskCardModel> card;
};

// A cleanup sheet over a fake cleaner whose items follow the language.
struct GalleryVaults::Cleanup {
    FakeCleanupService cleaner;
    std::unique_ptr<CleanupSheetModel> model;
};

// A leak-scan panel over a scripted scanner.
struct GalleryVaults::ScanPanel {
    ScriptedScanPanelScanner scanner;
    std::unique_ptr<LeakScanPanelModel> model;
};

struct GalleryVaults::Findings {
    ScriptedScanPanelScanner scanner;
    FakeFileManager files;
    std::unique_ptr<QObject> model;
};

GalleryVaults::~GalleryVaults()
{
    m_findingModels.clear();
    m_cleanups.clear();
    m_disks.clear();
    m_scanPanels.clear();
    m_guides.clear();
    delete m_emptyList;
    m_safetyModels.clear();
    m_safetyRouters.clear();
    m_lists.clear();
    m_screens.clear();
    instance = nullptr;
}

GalleryVaults *GalleryVaults::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QVariantList GalleryVaults::rows() const
{
    QVariantList out;
    for (const Secret &secret : m_seeded->store().queries().items())
        out.append(SecretLook::row(secret, m_seeded->store().queries(), m_seeded->vault.clock));
    return out;
}

QString GalleryVaults::valueOf(const QString &name) const
{
    for (const Secret &secret : m_seeded->store().queries().items()) {
        if (secret.name == name)
            return secret.value;
    }
    return {};
}

QVariant GalleryVaults::quickSave(const QString &text, const QString &origin) const
{
    QuickSaveRequest request;
    if (origin.startsWith(u"file:")) {
        request.suggestion = SecretSuggestion{Detection::detect(text), SecretSuggestion::DownloadedFile{origin.mid(5)}};
    } else if (origin.startsWith(u"history:")) {
        const QStringList parts = origin.mid(8).split(u':');
        request.suggestion =
            SecretSuggestion{Detection::detect(text), SecretSuggestion::AgentHistory{parts.value(0), parts.mid(1).join(u':')}};
    } else {
        request.text = text;
    }
    return QVariant::fromValue(request);
}

QString GalleryVaults::idOf(const QString &name) const
{
    for (const Secret &secret : m_seeded->store().queries().items()) {
        if (secret.name == name)
            return secret.id.toString(QUuid::WithoutBraces);
    }
    return {};
}

VaultListModel *GalleryVaults::emptyList()
{
    if (!m_emptyList) {
        m_emptyList = new VaultListModel(m_empty->services);
        QJSEngine::setObjectOwnership(m_emptyList, QJSEngine::CppOwnership);
    }
    return m_emptyList;
}

AppFixture &GalleryVaults::fixture(const QString &vault)
{
    if (vault == QLatin1String("empty"))
        return *m_empty;
    if (vault == QLatin1String("twoTeams"))
        return *m_twoTeams;
    if (vault == QLatin1String("safety"))
        return *m_safety;
    return *m_seeded;
}

VaultListModel *GalleryVaults::list(const QString &vault, const QString &filter, const QVariant &scope, bool showFilter)
{
    auto model = std::make_unique<VaultListModel>(fixture(vault).services);
    model->setFilterName(filter);
    model->setProperty("scope", scope);
    model->setShowFilter(showFilter);
    QJSEngine::setObjectOwnership(model.get(), QJSEngine::CppOwnership);
    m_lists.push_back(std::move(model));
    return m_lists.back().get();
}

VaultScreenModel *GalleryVaults::screen(const QString &vault, const QString &selected)
{
    AppFixture &f = fixture(vault);
    Screen screen;
    screen.router = std::make_unique<AppRouter>(AppRouter::Services{
        f.toaster, f.clipboard, f.lock, f.store(), f.windows, m_language,
        [] { return std::make_unique<FakeOneShotTimer>(); }, {}});
    // The window's services with another router.
    screen.services.reset(new AppServices{f.services.defaults, f.services.lock, f.services.store, f.services.toaster,
                                          *screen.router, f.services.clipboard, m_language, f.services.arguments,
                                          f.services.startup});
    for (const Secret &secret : f.store().queries().items()) {
        if (secret.name == selected)
            screen.router->setSelectedSecret(secret.id);
    }
    screen.model = std::make_unique<VaultScreenModel>(*screen.services);
    QJSEngine::setObjectOwnership(screen.model.get(), QJSEngine::CppOwnership);
    m_screens.push_back(std::move(screen));
    return m_screens.back().model.get();
}

SafetyModel *GalleryVaults::safety(const QString &vault, int tip)
{
    AppFixture &f = fixture(vault);
    m_safetyRouters.push_back(std::make_unique<AppRouter>(AppRouter::Services{
        f.toaster, f.clipboard, f.lock, f.store(), f.windows, m_language,
        [] { return std::make_unique<FakeOneShotTimer>(); }, {}}));
    auto model = std::make_unique<SafetyModel>(SafetyModel::Services{
        f.store(), *m_safetyRouters.back(), QString(), QTimeZone::utc(), [tip](int) { return tip; }, nullptr, &m_language});
    QJSEngine::setObjectOwnership(model.get(), QJSEngine::CppOwnership);
    m_safetyModels.push_back(std::move(model));
    return m_safetyModels.back().get();
}

LeakScanPanelModel *GalleryVaults::scanPanel(const QString &face)
{
    using SourceState = LeakScan::SourceState;
    AppFixture &f = *m_safety;
    auto panel = std::make_unique<ScanPanel>();
    LeakScanPanelScanner::State &s = panel->scanner.current;
    const QDateTime now = f.vault.clock.now();
    ScanRecord record;
    record.date = now.addSecs(-200);
    record.files = 214;
    record.bytes = 86'400'000;
    s.hasAccess = face != QLatin1String("noAccess");
    if (s.hasAccess) {
        s.lastScan = now.addSecs(-180);
        s.history = {record};
        s.foundSources = {QStringLiteral("claude-code"), QStringLiteral("claude-desktop"), QStringLiteral("codex"),
                          QStringLiteral("gemini"), QStringLiteral("cursor"), QStringLiteral("shell")};
        s.sourceStates = {{QStringLiteral("claude-code"), SourceState::found(1)},
                          {QStringLiteral("claude-desktop"), SourceState::clean(0)},
                          {QStringLiteral("codex"), SourceState::found(1)},
                          {QStringLiteral("gemini"), SourceState::clean(4)},
                          {QStringLiteral("cursor"), SourceState::clean(0)},
                          {QStringLiteral("windsurf"), SourceState::missing()},
                          {QStringLiteral("aider"), SourceState::missing()},
                          {QStringLiteral("shell"), SourceState::clean(2)}};
    }
    if (face == QLatin1String("autoScan"))
        s.isScanning = true;
    if (face == QLatin1String("manualScan")) {
        s.isScanning = true;
        s.isManualScan = true;
        s.progress = 0.42;
        s.currentSourceID = QStringLiteral("gemini");
        s.currentFile = QStringLiteral("~/.gemini/tmp/8f3a91c2d4e5b6a7c8d9/chats/session-2026-12-17T04-12-55-981Z.json");
        s.liveFiles = 128;
        s.liveBytes = 48'300'000;
        s.liveFound = 2;
        s.sourceStates = {{QStringLiteral("claude-code"), SourceState::found(2)},
                          {QStringLiteral("claude-desktop"), SourceState::clean(3)},
                          {QStringLiteral("codex"), SourceState::skipped()},
                          {QStringLiteral("gemini"), SourceState::scanning()},
                          {QStringLiteral("cursor"), SourceState::pending()},
                          {QStringLiteral("windsurf"), SourceState::pending()},
                          {QStringLiteral("aider"), SourceState::missing()},
                          {QStringLiteral("shell"), SourceState::missing()}};
    }
    if (face == QLatin1String("result")) {
        s.showResult = true;
        s.lastFoundTotal = 2;
        s.liveFiles = 214;
        s.liveBytes = 86'400'000;
        s.liveFound = 2;
        s.progress = 1;
    }
    panel->model = std::make_unique<LeakScanPanelModel>(
        LeakScanPanelModel::Services{&panel->scanner, f.store(), f.vault.clock, QString(), nullptr, &m_language});
    QJSEngine::setObjectOwnership(panel->model.get(), QJSEngine::CppOwnership);
    m_scanPanels.push_back(std::move(panel));
    return m_scanPanels.back()->model.get();
}

QuickGuideModel *GalleryVaults::guide(const QString &agents, int page)
{
    AppFixture &f = *m_seeded;
    auto guide = std::make_unique<Guide>();
    const QString home = guide->home.path();
    guide->defaults = std::make_unique<UserDefaults>(guide->home.filePath(QStringLiteral("settings.json")));
    UserDefaults &defaults = *guide->defaults;
    guide->global = std::make_unique<AgentGlobal>(home, home + QStringLiteral("/.config"), QStringLiteral("/opt/rovudova/cy-mcp"),
                                                  defaults, f.vault.clock);
    guide->projects = std::make_unique<AgentProjects>(defaults, f.vault.clock);
    guide->bridge = std::make_unique<AgentBridge>(
        AgentBridge::Places{guide->home.filePath(QStringLiteral("cy.sock")), QStringLiteral("/opt/rovudova"),
                            guide->home.filePath(QStringLiteral("cy")), home, guide->home.filePath(QStringLiteral("root"))},
        AgentBridge::Services{defaults, f.vault.clock, f.lock, f.store(), guide->processes, f.toaster});
    guide->services.reset(new AgentScreenServices{*guide->global, *guide->projects, *guide->bridge, f.clipboard,
                                                  guide->folderDialog, guide->fileManager});
    if (agents != QLatin1String("none")) {
        if (agents == QLatin1String("two")) {
            QDir().mkpath(home + QStringLiteral("/.claude"));
            QDir().mkpath(home + QStringLiteral("/.codex"));
        }
        // Connected with no dialog: the folder is handed over as if just chosen.
        guide->global->chooseHome({}, home);
    }
    guide->model = std::make_unique<QuickGuideModel>(f.services, *guide->services);
    guide->model->setPage(page);
    QJSEngine::setObjectOwnership(guide->model.get(), QJSEngine::CppOwnership);
    m_guides.push_back(std::move(guide));
    return m_guides.back()->model.get();
}

DiskMonitor &GalleryVaults::monitor(qint64 available, qint64 total)
{
    AppFixture &f = *m_seeded;
    auto disk = std::make_unique<Disk>();
    disk->panel = std::make_unique<SuggestionPanel>(SuggestionPanel::Services{f.defaults(), disk->sounds},
                                                    std::make_unique<FakeOneShotTimer>());
    disk->monitor = std::make_unique<DiskMonitor>(DiskMonitor::Services{
        f.defaults(), f.vault.clock, disk->timer, *disk->panel,
        [available, total] { return std::optional<DiskSpace>(DiskSpace{available, total}); }});
    disk->monitor->refresh();
    m_disks.push_back(std::move(disk));
    return *m_disks.back()->monitor;
}

DiskCardModel *GalleryVaults::diskCard(const QString &state)
{
    DiskMonitor *disk = nullptr;
    if (state == QLatin1String("low"))
        disk = &monitor(14'999'999'999, 100'000'000'000);
    else if (state == QLatin1String("none"))
        disk = &monitor(0, 0);
    else
        disk = &monitor(412'000'000'000, 994'000'000'000);
    m_disks.back()->card = std::make_unique<DiskCardModel>(disk, &m_language);
    QJSEngine::setObjectOwnership(m_disks.back()->card.get(), QJSEngine::CppOwnership);
    return m_disks.back()->card.get();
}

namespace {

// The catalogue's groups as a measurement under /home/dev might find them, in the language
// now chosen.
QList<CleanupItem> sampleItems()
{
    const QString home = QStringLiteral("/home/dev");
    const QDateTime base(QDate(2026, 10, 2), QTime(9, 30), Qt::UTC);
    QList<CleanupItem> catalogue = CleanupCatalogue::emptyItems();
    const auto fill = [&](const QString &id, const QString &folder, const QString &stem, const QString &suffix,
                          QList<qint64> sizes) {
        for (CleanupItem &item : catalogue) {
            if (item.id != id)
                continue;
            for (int i = 0; i < sizes.size(); ++i) {
                const QString path = home + QLatin1Char('/') + folder + QLatin1Char('/') + stem + QString::number(i + 1) + suffix;
                item.files.append(CleanupFile{QUrl::fromLocalFile(path), sizes.at(i), base.addDays(-3 * i)});
                item.bytes += sizes.at(i);
            }
        }
    };
    fill(QStringLiteral("ag-recordings"), QStringLiteral(".gemini/antigravity/browser_recordings"),
         QStringLiteral("session-"), QStringLiteral(".webm"), {812'000'000, 402'500'000, 96'000'000});
    fill(QStringLiteral("claude-old"), QStringLiteral(".claude/projects/-home-dev-shop"),
         QStringLiteral("6f2e1c0a-91d4-4b7e-a3f2-"), QStringLiteral(".jsonl"), {48'200'000, 12'100'000, 3'400'000, 880'000});
    fill(QStringLiteral("editor-cache"), QStringLiteral(".config/Code/Cache/Cache_Data"), QStringLiteral("f_00"),
         QString(), {30'100'000, 4'200'000});
    QList<qint64> leaked;
    for (int i = 0; i < 14; ++i)
        leaked.append(9'400'000 - i * 600'000);
    fill(QStringLiteral("leaks"), QStringLiteral(".claude/projects/-home-dev-payments"), QStringLiteral("transcript-"),
         QStringLiteral(".jsonl"), leaked);
    return CleanupCatalogue::shown(catalogue);
}

} // namespace

CleanupSheetModel *GalleryVaults::cleanupSheet(const QString &state, const QString &confirm)
{
    auto cleanup = std::make_unique<Cleanup>();
    FakeCleanupService &cleaner = cleanup->cleaner;
    DiskMonitor *disk = &monitor(412'000'000'000, 994'000'000'000);
    if (state != QLatin1String("prompt"))
        cleaner.setReadAccess(true);
    if (state == QLatin1String("measuring"))
        cleaner.setMeasuring(true);
    if (state == QLatin1String("list")) {
        disk = &monitor(9'200'000'000, 494'000'000'000);
        cleaner.setItems(sampleItems());
        cleaner.setFreedTotal(1'310'500'000);
        const QList<CleanupItem> items = cleaner.items();
        for (const CleanupItem &item : items) {
            if (item.id == QLatin1String("leaks"))
                cleaner.setBusy({item.files.at(1).path()});
        }
        // The groups' texts are the cleaner's, in the language chosen when it measured.
        connect(&m_language, &LanguageSwitcher::languageChanged, this,
                [&cleaner] { cleaner.setItems(sampleItems()); });
    }
    cleanup->model = std::make_unique<CleanupSheetModel>(
        CleanupSheetModel::Services{cleaner, disk, QStringLiteral("/home/dev"), QString(), QTimeZone::utc(), &m_language});
    if (state == QLatin1String("list"))
        cleanup->model->setExpanded(QStringLiteral("leaks"), true);
    if (!confirm.isEmpty())
        cleanup->model->askTrash(confirm);
    QJSEngine::setObjectOwnership(cleanup->model.get(), QJSEngine::CppOwnership);
    m_cleanups.push_back(std::move(cleanup));
    return m_cleanups.back()->model.get();
}

UnsavedKeysModel *GalleryVaults::unsavedKeys()
{
    auto entry = std::make_unique<Findings>();
    auto *model = new UnsavedKeysModel(UnsavedKeysModel::Services{m_findings->store(), m_findings->router, &m_language});
    entry->model.reset(model);
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    m_findingModels.push_back(std::move(entry));
    return model;
}

SourceFindingsModel *GalleryVaults::findings(const QString &source)
{
    auto entry = std::make_unique<Findings>();
    auto *model = new SourceFindingsModel(SourceFindingsModel::Services{m_findings->store(), m_findings->router, &m_language});
    model->setSource(source);
    entry->model.reset(model);
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    m_findingModels.push_back(std::move(entry));
    return model;
}

ScanHistoryModel *GalleryVaults::history(const QString &state)
{
    auto entry = std::make_unique<Findings>();
    if (state == QLatin1String("full")) {
        const QDateTime now = m_findings->vault.clock.now();
        ScanRecord exposed = detailedRecord(now);
        ScanRecord unsaved = scanRecord(now.addSecs(-2 * day), false, 3, 48'000, 0.4, false);
        unsaved.findings = {scanFinding(false, QStringLiteral("GitHub"), QStringLiteral("ghp_••••••0203"), QStringLiteral("Shell"),
                                        QStringLiteral("~/.zsh_history")),
                            scanFinding(false, QStringLiteral("API key"), QStringLiteral("zz12••••••abcd"), QStringLiteral("Shell"),
                                        QStringLiteral("~/.bash_history"))};
        entry->scanner.current.history = {exposed, unsaved,
                                          scanRecord(now.addSecs(-3 * day), true, 96, 12'300'000, 59.9, true),
                                          scanRecord(now.addSecs(-4 * day), false, 1, 2'048, 125.7, false)};
    }
    auto *model = new ScanHistoryModel(ScanHistoryModel::Services{&entry->scanner, &entry->files, QStringLiteral("/home/ana"), {},
                                                                 QTimeZone::systemTimeZone(), &m_language});
    entry->model.reset(model);
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    m_findingModels.push_back(std::move(entry));
    return model;
}

ScanRecordDetailModel *GalleryVaults::recordDetail(const QString &state)
{
    auto entry = std::make_unique<Findings>();
    ScanRecord record = detailedRecord(m_findings->vault.clock.now());
    if (state == QLatin1String("clean")) {
        record.findings.clear();
        record.manual = false;
        for (ScanRecord::SourceResult &source : record.sources) {
            if (source.state == QLatin1String("found"))
                source = {source.id, source.name, QStringLiteral("clean"), 4};
        }
    }
    auto *model = new ScanRecordDetailModel(record, ScanRecordDetailModel::Services{&entry->files, [] { return QStringLiteral("/home/ana"); }, {},
                                                                                       QTimeZone::systemTimeZone(), &m_language});
    entry->model.reset(model);
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    m_findingModels.push_back(std::move(entry));
    return model;
}
