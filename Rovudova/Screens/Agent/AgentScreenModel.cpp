/*
 * Turns the state of the shared agent services into texts and rows for the agent screen and runs
 * its actions. Key names flow from the vault store into m_names, and from there into the copied
 * instructions and the writes of the agents' files. Change signals of the services are passed on
 * as this object's own, after which the view reads the getters again. The two actions that open
 * dialogs run as coroutines and hold m_busy until they end; the actions that change connections or
 * projects check that flag first and return while it is set.
 */
#include "Screens/Agent/AgentScreenModel.h"

#include "Agent/AgentBridge.h"
#include "Agent/AgentGlobal.h"
#include "Agent/AgentInstructions.h"
#include "Agent/AgentProjects.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Dialogs/FolderDialog.h"
#include "Platform/FileManager/FileManager.h"
#include "Screens/Agent/AgentAppListModel.h"
#include "Screens/Agent/AgentScreenServices.h"
#include "Screens/Agent/BridgeSectionModel.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString okIcon = QStringLiteral("checkmark.circle.fill");
const QString failIcon = QStringLiteral("xmark.octagon.fill");
const QString warnIcon = QStringLiteral("exclamationmark.triangle.fill");

// A function, unlike the icon names above, so that the text is looked up in the language in use
// when the toast is shown.
QString noHomeAccessText() { return Tr::tr("Không có quyền ghi vào thư mục Home."); }

} // namespace

// QML can construct the type only without arguments, so the services are fetched here; the other
// constructor takes them directly.
AgentScreenModel::AgentScreenModel(QObject *parent)
    : AgentScreenModel(AppServices::current(), AgentScreenServices::current(), parent)
{
}

AgentScreenModel::AgentScreenModel(AppServices &app, AgentScreenServices &agent, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_agent(agent)
    , m_apps(new AgentAppListModel(agent.global, app.language, this))
    , m_bridge(new BridgeSectionModel(app, agent, this))
{
    AgentGlobal &global = m_agent.global;
    connect(&global, &AgentGlobal::isOnChanged, this, &AgentScreenModel::cardChanged);
    connect(&global, &AgentGlobal::writtenChanged, this, &AgentScreenModel::cardChanged);
    connect(&global, &AgentGlobal::lastErrorChanged, this, &AgentScreenModel::errorLineChanged);
    connect(&m_agent.projects, &AgentProjects::lastErrorChanged, this, &AgentScreenModel::errorLineChanged);
    connect(&m_agent.projects, &AgentProjects::itemsChanged, this, &AgentScreenModel::projectsChanged);
    connect(&m_app.store, &VaultStore::itemsChanged, this, &AgentScreenModel::storeChanged);
    connect(&m_app.store, &VaultStore::loadedChanged, this, &AgentScreenModel::storeChanged);
    // The settings report changes of different keys through one signal, so only the key of the cy
    // path is passed on.
    connect(&m_app.defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(AgentBridge::installedPathKey))
            Q_EMIT installedPathChanged();
    });
    // Texts made here are read again in the new language; the agents' files follow at their
    // next write.
    connect(&m_app.language, &LanguageSwitcher::languageChanged, this, [this] {
        Q_EMIT keyNamesChanged();
        Q_EMIT cardChanged();
        Q_EMIT errorLineChanged();
        Q_EMIT projectsChanged();
    });
    // Takes the names at once when the vault is already loaded. m_shown is still false here, so no
    // file is written before appear().
    storeChanged();
}

// m_apps and m_bridge are QObject children of this model and are deleted with it.
AgentScreenModel::~AgentScreenModel() = default;

void AgentScreenModel::storeChanged()
{
    // A vault that is not loaded has no names to give: the last ones stay, and nothing is
    // written with a list that only looks empty.
    const VaultStore &store = m_app.store;
    if (!store.isLoaded())
        return;
    // Built in vault order with duplicates, since the comparison below is on the ordered list:
    // going from A, B to B, A counts as a change.
    QStringList names;
    for (const Secret &secret : store.queries().items()) {
        if (!secret.envName.isEmpty())
            names.append(secret.envName);
    }
    if (names != m_names) {
        m_names = names;
        Q_EMIT keyNamesChanged();
    }
    // After appear() m_refreshedNames is empty, and an empty optional differs from every list,
    // even an empty one. So the first load after appearing writes the files, while later store
    // signals that leave the names as they were write nothing.
    if (m_shown && m_refreshedNames != m_names)
        refreshInstructionFiles();
}

void AgentScreenModel::appear()
{
    m_shown = true;
    // Forgetting the last refresh makes each appearance write once, even with unchanged names. If
    // the vault is not loaded yet, the write waits for storeChanged().
    m_refreshedNames.reset();
    if (m_app.store.isLoaded())
        refreshInstructionFiles();
}

void AgentScreenModel::disappear() { m_shown = false; }

void AgentScreenModel::refreshInstructionFiles()
{
    // Recorded before the writes, so a storeChanged() reached during them with the same names does
    // not start a second refresh. A failed write is therefore not repeated by itself until the
    // names change or the screen appears again.
    m_refreshedNames = m_names;
    AgentGlobal &global = m_agent.global;
    // A home folder that is gone is skipped without a word; the projects are still written.
    if (global.isOn()) {
        if (const std::optional<QString> home = global.homeBookmarkURL())
            global.connectAll(*home, m_names);
    }
    AgentProjects &projects = m_agent.projects;
    // Silent: a failure stays in the projects' lastError, which the error line shows.
    for (const AgentProject &project : projects.items())
        static_cast<void>(projects.rewrite(project, m_names));
    Q_EMIT instructionFilesRefreshed();
}

void AgentScreenModel::sectionAppeared() { m_agent.global.refresh(); }

QString AgentScreenModel::instructions() const { return AgentInstructions::instructions(m_names); }

QString AgentScreenModel::cardState() const
{
    // Off is decided before the count is looked at. When on, a count of 0 gives "connectedEmpty"
    // and 1 or more gives "connected".
    if (!m_agent.global.isOn())
        return QStringLiteral("notConnected");
    return connectedCount() > 0 ? QStringLiteral("connected") : QStringLiteral("connectedEmpty");
}

int AgentScreenModel::connectedCount() const { return int(m_agent.global.connectedAppNames().size()); }

QString AgentScreenModel::biometryName() const { return m_app.lock.biometryName(); }

QString AgentScreenModel::introText() const
{
    return Tr::text("Bấm một lần, Rovudova tự cài vào mọi app AI đang có trên máy: hướng dẫn (chỉ tên key, không có giá "
                    "trị) và tool MCP. Agent xin key khi cần, bạn duyệt bằng %@.",
                    biometryName());
}

QString AgentScreenModel::cardTitle() const
{
    // Looks only at the count and not at whether the connection is on, so a caller has to rule out
    // "notConnected" first, as testState() does.
    const int count = connectedCount();
    if (count == 0)
        return Tr::tr("Đã bật, nhưng chưa thấy app AI nào trên máy");
    return Tr::text("Đã kết nối %lld app", qlonglong(count));
}

QString AgentScreenModel::cardDetail() const
{
    if (connectedCount() == 0)
        return Tr::tr("Cài Claude Code, Cursor, Codex… rồi bấm Cập nhật.");
    return Tr::text("Agent xin key qua lệnh cy run hoặc tool MCP, bạn duyệt bằng %@. Tự cập nhật khi kho đổi.", biometryName());
}

QString AgentScreenModel::errorLine() const
{
    // One line serves both sources: a global failure hides the projects' one, which shows again
    // once the global text is empty.
    const QString global = m_agent.global.lastError();
    return global.isEmpty() ? m_agent.projects.lastError() : global;
}

QString AgentScreenModel::installedPath() const
{
    return m_app.defaults.stringOrDefault(QLatin1String(AgentBridge::installedPathKey));
}

void AgentScreenModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AgentScreenModel::connectAll()
{
    if (m_busy)
        return;
    Async::start(connectAllTask());
}

QCoro::Task<> AgentScreenModel::connectAllTask()
{
    // Checked again because the task can also be awaited directly, without going through
    // connectAll().
    if (m_busy)
        co_return;
    // The screen may close while a dialog is open: everything after an await goes through
    // the services, which outlive it, and touches the model only while it is still there.
    QPointer<AgentScreenModel> self(this);
    // These references are taken before the first await: m_agent and m_app are members of the
    // model and cannot be read once it is gone.
    AgentGlobal &global = m_agent.global;
    AgentBridge &bridge = m_agent.bridge;
    Toaster &toaster = m_app.toaster;
    // A copy, so the names stay valid after the model is gone and do not change while a dialog is
    // open.
    const QStringList names = m_names;
    setBusy(true);

    // Three outcomes: none ends the task without a toast, false reports that the home folder could
    // not be written, and true names the connected apps.
    const std::optional<bool> entered = co_await connectAgentsInHome(m_agent, names);
    if (!entered) {
        // Each way out of the task has to clear the flag, or the later actions would stay ignored.
        if (self)
            self->setBusy(false);
        co_return;
    }
    if (!*entered) {
        // This does not end the task: the offer to install cy below still follows.
        toaster.show(noHomeAccessText(), failIcon);
    } else {
        const QStringList apps = global.connectedAppNames();
        toaster.show(apps.isEmpty() ? Tr::tr("Chưa thấy agent nào trong Home")
                                    : Tr::text("Đã kết nối %@", apps.join(QStringLiteral(", "))),
                     okIcon);
    }
    // The installer shows its own toasts; the path it stores reaches the screen through the
    // setting.
    if (!bridge.isCLIInstalled())
        co_await bridge.installCLI();
    if (self)
        self->setBusy(false);
}

void AgentScreenModel::updateConnections()
{
    if (m_busy)
        return;
    AgentGlobal &global = m_agent.global;
    // Starts as true so that with the connection off, where no write is tried, no missing home
    // folder is reported.
    bool wrote = true;
    if (global.isOn()) {
        const std::optional<QString> home = global.homeBookmarkURL();
        // A home folder that is gone and a failed write both end as false; the && also keeps an
        // empty optional from being read.
        wrote = home && global.connectAll(*home, m_names);
    }
    // Runs after a failed write too, so what is known of the installed apps is brought up to date
    // before either toast.
    global.refresh();
    if (!wrote) {
        m_app.toaster.show(noHomeAccessText(), failIcon);
        return;
    }
    const QStringList apps = global.connectedAppNames();
    m_app.toaster.show(apps.isEmpty() ? Tr::tr("Chưa thấy agent nào trong Home")
                                      : Tr::text("Đã ghi lại cho %@", apps.join(QStringLiteral(", "))),
                       okIcon);
}

void AgentScreenModel::disconnectAll()
{
    if (m_busy)
        return;
    AgentGlobal &global = m_agent.global;
    // Read before disconnecting, so that it tells what was on record until then.
    const bool hadFiles = !global.written().isEmpty();
    const bool reached = global.disconnectAll();
    // Not reaching the home folder matters only when files had been written. With none on record
    // there is no old block to warn about, and the plain toast below is shown.
    if (!reached && hadFiles) {
        m_app.toaster.show(
            Tr::tr("Đã ngắt, nhưng không vào được thư mục Home — hướng dẫn cũ vẫn còn trong tệp của agent"), warnIcon);
        return;
    }
    m_app.toaster.show(Tr::tr("Đã gỡ hướng dẫn Rovudova khỏi các agent"), okIcon);
}

void AgentScreenModel::copyInstructions()
{
    // No secret: plain text, no markers, never cleared.
    m_agent.clipboard.copyPlain(instructions());
}

// cleanPath() drops a trailing slash, after which fileName() would find nothing: "/srv/shop/"
// gives "shop".
QString AgentScreenModel::projectName(const QString &path) { return QFileInfo(QDir::cleanPath(path)).fileName(); }

QString AgentScreenModel::projectDetail(const AgentProject &project, const QString &locale, const QTimeZone &zone)
{
    // Two files give "CLAUDE.md, AGENTS.md · " followed by the date and time.
    return project.files.join(QStringLiteral(", ")) + QStringLiteral(" · ")
           + DateText::abbreviatedWithTime(project.updatedAt, locale, zone);
}

QVariantList AgentScreenModel::projectRows() const
{
    QVariantList rows;
    for (const AgentProject &project : m_agent.projects.items()) {
        rows.append(QVariantMap{
            {QStringLiteral("path"), project.path},
            {QStringLiteral("name"), projectName(project.path)},
            {QStringLiteral("detail"), projectDetail(project)},
        });
    }
    return rows;
}

QString AgentScreenModel::projectsCountText() const
{
    const qsizetype count = m_agent.projects.items().size();
    if (count == 0)
        return Tr::tr("Thêm từng dự án để Cursor và agent đọc CLAUDE.md / AGENTS.md ngay trong thư mục đó.");
    return Tr::count("%n dự án · tự cập nhật khi kho đổi", nullptr, qlonglong(count));
}

// Finds a project by its exact stored path, with no normalising, so callers must pass the path as
// projectRows() gave it. The result is a copy and does not depend on the list staying unchanged.
std::optional<AgentProject> AgentScreenModel::project(const QString &path) const
{
    for (const AgentProject &project : m_agent.projects.items()) {
        if (project.path == path)
            return project;
    }
    return std::nullopt;
}

void AgentScreenModel::addProject()
{
    if (m_busy)
        return;
    Async::start(addProjectTask());
}

QCoro::Task<> AgentScreenModel::addProjectTask()
{
    if (m_busy)
        co_return;
    // As in connectAllTask: after an await only the services are sure to be there.
    QPointer<AgentScreenModel> self(this);
    AgentProjects &projects = m_agent.projects;
    AgentBridge &bridge = m_agent.bridge;
    Toaster &toaster = m_app.toaster;
    const QStringList names = m_names;
    setBusy(true);

    FolderDialogRequest request;
    request.title = AgentProjects::folderDialogTitle();
    request.message = AgentProjects::folderDialogMessage();
    request.acceptLabel = AgentProjects::folderDialogAcceptLabel();
    request.folder = bridge.places().realHome;
    request.showHidden = false;
    const std::optional<QString> folder = co_await m_agent.folderDialog.chooseFolder(std::move(request));
    // A cancel says nothing; a failure is in the projects' lastError, which the error line shows.
    const std::optional<AgentProject> added = folder ? projects.addProject(*folder, names) : std::nullopt;
    // A cancel and a failure share this exit, and neither goes on to the cy offer, unlike a home
    // folder failure in connectAllTask().
    if (!added) {
        if (self)
            self->setBusy(false);
        co_return;
    }
    toaster.show(Tr::text("Đã ghi %@ vào %@", added->files.join(QStringLiteral(" & ")), projectName(added->path)), okIcon);
    if (!bridge.isCLIInstalled())
        co_await bridge.installCLI();
    if (self)
        self->setBusy(false);
}

void AgentScreenModel::revealProject(const QString &path)
{
    // Only folders in the project list are shown; another path is ignored. The busy flag is
    // checked but not set, so the other actions stay open meanwhile.
    if (m_busy || !project(path))
        return;
    Async::start(m_agent.fileManager.reveal(path));
}

void AgentScreenModel::rewriteProject(const QString &path)
{
    if (m_busy)
        return;
    const std::optional<AgentProject> found = project(path);
    if (!found)
        return;
    // Gives an error, true when the files were changed, or false when they were already current,
    // and the error has to be ruled out before the bool is read. m_names holds the names of the
    // last loaded vault, so a lock does not empty the block.
    const Result<bool> changed = m_agent.projects.rewrite(*found, m_names);
    const QString name = projectName(path);
    // A failure is never "up to date": its reason shows here and stays in the error line.
    if (!changed)
        m_app.toaster.show(changed.errorMessage(), failIcon);
    else if (*changed)
        m_app.toaster.show(Tr::text("Đã cập nhật %@", name), okIcon);
    else
        m_app.toaster.show(Tr::text("%@ đã mới nhất", name), okIcon);
}

void AgentScreenModel::removeProject(const QString &path)
{
    if (m_busy)
        return;
    // The folder's files keep their block, as the menu says.
    if (const std::optional<AgentProject> found = project(path))
        m_agent.projects.remove(*found);
}

QVariantMap AgentScreenModel::testState() const
{
    QVariantList rows;
    for (const AgentApp &app : m_apps->apps()) {
        // Unknown presence is reported as an empty QVariant, which keeps it apart from false.
        const std::optional<bool> present = m_apps->isPresent(app);
        rows.append(QVariantMap{
            {QStringLiteral("id"), app.id},
            {QStringLiteral("connected"), m_apps->isConnected(app)},
            {QStringLiteral("present"), !present ? QVariant() : QVariant(*present)},
            {QStringLiteral("state"), m_apps->stateText(app)},
        });
    }
    return {
        {QStringLiteral("card"), cardState()},
        {QStringLiteral("title"), cardState() == QLatin1String("notConnected") ? QString() : cardTitle()},
        {QStringLiteral("connectedCount"), connectedCount()},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("errorLine"), errorLine()},
        {QStringLiteral("keyNames"), m_names},
        {QStringLiteral("installedPath"), installedPath()},
        {QStringLiteral("busy"), m_busy},
        {QStringLiteral("projects"), projectRows()},
        {QStringLiteral("projectsCount"), projectsCountText()},
        {QStringLiteral("bridge"), m_bridge->testState()},
    };
}
