#include "SecretEditorModel.h"

#include "AppLanguage.h"
#include "AppRouter.h"
#include "AppServices.h"
#include "BeChot.h"
#include "BootClockTimer.h"
#include "Clipboard.h"
#include "Clock.h"
#include "Localization.h"
#include "ServiceProvider.h"
#include "Toaster.h"
#include "UserDefaults.h"
#include "VaultStore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unicode/uchar.h>

namespace {

SecretEditorModel::Services windowServices()
{
    AppServices &services = AppServices::current();
    return {services.store,
            services.clipboard,
            services.toaster,
            services.defaults,
            services.store.clock(),
            [] { return std::make_unique<BootClockTimer>(); },
            [](const QString &path) { return QFileInfo::exists(path); },
            services.offerDownloadedFile};
}

QVariantMap option(const QString &value, const QString &title, const QString &icon)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}, {QStringLiteral("icon"), icon}};
}

const QString failureIcon = QStringLiteral("exclamationmark.triangle.fill");

} // namespace

SecretEditorModel::SecretEditorModel(QObject *parent)
    : SecretEditorModel(windowServices(), parent)
{
}

SecretEditorModel::SecretEditorModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(&m_services.store, &VaultStore::teamsChanged, this, &SecretEditorModel::teamsChanged);
    connect(&LanguageSwitcher::shared(), &LanguageSwitcher::languageChanged, this, [this] {
        Q_EMIT textsChanged();
        Q_EMIT teamsChanged();
    });
    startQuickSave(std::nullopt, std::nullopt);
}

SecretEditorModel::~SecretEditorModel() = default;

void SecretEditorModel::reset(Mode mode, Secret draft)
{
    m_mode = mode;
    m_draft = std::move(draft);
    m_rawInput = mode == Mode::edit ? m_draft.value : QString();
    m_detection = mode == Mode::quickSave && m_suggestion ? std::optional(m_suggestion->detection) : std::nullopt;
    m_valueFocused = false;
    m_nameTouched = mode == Mode::edit;
    m_envTouched = mode == Mode::edit;
    m_hasExpiry = mode == Mode::edit && m_draft.expiresAt.has_value();
    Q_EMIT modeChanged();
    Q_EMIT textsChanged();
    Q_EMIT detectionChanged();
    Q_EMIT draftChanged();
    Q_EMIT valueFocusedChanged();
    Q_EMIT teamsChanged();
}

void SecretEditorModel::startQuickSave(std::optional<QString> text, std::optional<SecretSuggestion> suggestion)
{
    m_text = std::move(text);
    m_suggestion = std::move(suggestion);
    Secret fresh;
    fresh.id = QUuid::createUuid();
    fresh.kind = SecretKind::apiKey;
    const QDateTime now = m_services.clock.now();
    fresh.createdAt = now;
    fresh.updatedAt = now;
    fresh.rotatedAt = now;
    reset(Mode::quickSave, std::move(fresh));
}

bool SecretEditorModel::startEdit(const QUuid &id)
{
    std::optional<Secret> stored = m_services.store.secretWithID(id);
    if (!stored)
        return false;
    m_text.reset();
    m_suggestion.reset();
    reset(Mode::edit, std::move(*stored));
    return true;
}

QVariant SecretEditorModel::request() const
{
    if (m_mode != Mode::quickSave)
        return {};
    QuickSaveRequest request;
    request.text = m_text;
    request.suggestion = m_suggestion;
    return QVariant::fromValue(request);
}

void SecretEditorModel::setRequest(const QVariant &request)
{
    if (request.canConvert<QuickSaveRequest>()) {
        const QuickSaveRequest r = request.value<QuickSaveRequest>();
        startQuickSave(r.text, r.suggestion);
    } else {
        startQuickSave(std::nullopt, std::nullopt);
    }
}

QString SecretEditorModel::secretId() const
{
    return m_mode == Mode::edit ? m_draft.id.toString(QUuid::WithoutBraces) : QString();
}

void SecretEditorModel::setSecretId(const QString &id)
{
    if (id != secretId())
        startEdit(QUuid::fromString(id));
}

QString SecretEditorModel::title() const { return isEditing() ? Tr::tr("Sửa key") : Tr::tr("Lưu nhanh"); }

QString SecretEditorModel::subtitle() const
{
    return isEditing() ? Tr::tr("Đổi giá trị sẽ tính là rotate.") : Tr::tr("Dán key vừa tạo — Bé Chốt lo phần còn lại.");
}

QString SecretEditorModel::saveTitle() const { return isEditing() ? Tr::tr("Lưu thay đổi") : Tr::tr("Lưu vào kho"); }

int SecretEditorModel::mood() const
{
    return int(m_detection && m_detection->confidence > 0.7 ? BeChot::Mood::Proud : BeChot::Mood::Happy);
}

QString SecretEditorModel::trimmedHorizontally(const QString &text)
{
    // Every horizontal space is in the BMP.
    const auto blank = [](QChar c) { return u_isblank(UChar32(c.unicode())); };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

bool SecretEditorModel::canSave() const
{
    return !m_draft.value.isEmpty() && !trimmedHorizontally(m_draft.name).isEmpty();
}

void SecretEditorModel::setValueFocused(bool focused)
{
    if (focused == m_valueFocused)
        return;
    m_valueFocused = focused;
    Q_EMIT valueFocusedChanged();
}

void SecretEditorModel::setNameText(const QString &text)
{
    m_draft.name = text;
    m_nameTouched = true;
    Q_EMIT draftChanged();
}

void SecretEditorModel::setEnvNameText(const QString &text)
{
    m_draft.envName = Secret::derivedEnvName(text);
    m_envTouched = true;
    // Always: the input shows the filtered text even when the draft did not change.
    Q_EMIT draftChanged();
}

void SecretEditorModel::setService(const QString &service)
{
    if (service == m_draft.service)
        return;
    m_draft.service = service;
    Q_EMIT draftChanged();
}

QVariantList SecretEditorModel::serviceOptions() const
{
    QVariantList options{option(QString(), Tr::tr("Tự do"), QString())};
    for (const ServiceProvider &provider : ServiceProvider::all())
        options.append(option(provider.id, provider.name, QString()));
    return options;
}

bool SecretEditorModel::showsVaultPicker() const
{
    if (isEditing())
        return false;
    const QList<Team> &teams = m_services.store.teams();
    return std::any_of(teams.begin(), teams.end(), [](const Team &team) { return team.canEdit; });
}

QVariantList SecretEditorModel::vaultOptions() const
{
    QVariantList options{option(QString(), Tr::tr("Kho cá nhân"), QStringLiteral("person.fill"))};
    for (const Team &team : m_services.store.teams()) {
        if (team.canEdit)
            options.append(option(team.id(), team.name, QStringLiteral("person.2.fill")));
    }
    return options;
}

void SecretEditorModel::setTeamKey(const QString &key)
{
    std::optional<QString> team = key.isEmpty() ? std::nullopt : std::optional(key);
    if (team == m_draft.team)
        return;
    m_draft.team = std::move(team);
    Q_EMIT draftChanged();
}

bool SecretEditorModel::clearAfterSave() const
{
    return m_services.defaults.boolOrDefault(QLatin1String(clearAfterSaveKey), true);
}

void SecretEditorModel::setClearAfterSave(bool clear)
{
    if (clear == clearAfterSave())
        return;
    m_services.defaults.setValue(QLatin1String(clearAfterSaveKey), clear);
    Q_EMIT clearAfterSaveChanged();
}

void SecretEditorModel::prefill()
{
    if (isEditing())
        return;
    if (m_suggestion)
        applyDetection(m_suggestion->detection, false);
    else if (m_text && !m_text->isEmpty())
        ingest(*m_text, false);
    else
        setValueFocused(true);
}

void SecretEditorModel::valueEdited(const QString &text)
{
    if (text == m_rawInput && text == m_draft.value)
        return;
    // Until the value is recognised as it is typed, what is typed is what is stored.
    m_rawInput = text;
    m_draft.value = text;
    Q_EMIT draftChanged();
}

void SecretEditorModel::ingest(const QString &text, bool fromTyping)
{
    applyDetection(fromTyping ? Detection::detect(text) : Detection::analyze(text), fromTyping);
}

void SecretEditorModel::applyDetection(const Detection &detection, bool fromTyping)
{
    m_detection = detection;
    m_draft.value = detection.value;
    if (!fromTyping || m_rawInput != detection.value)
        m_rawInput = detection.value;
    // What the detection tells about the key (kind, service, names, fields) joins the draft
    // here, for a quick save, once the live detection is built.
    Q_EMIT detectionChanged();
    Q_EMIT draftChanged();
}

QString SecretEditorModel::failureText() const
{
    const QString error = m_services.store.loadErrorText();
    return error.isEmpty() ? Tr::tr("Chưa lưu được key — kho chưa mở, thử lại sau giây lát.") : error;
}

bool SecretEditorModel::save()
{
    if (!canSave())
        return false;
    m_draft.name = trimmedHorizontally(m_draft.name);
    if (m_draft.envName.isEmpty())
        m_draft.envName = Secret::derivedEnvName(m_draft.name);
    Q_EMIT draftChanged();

    VaultStore &store = m_services.store;
    QString toast;
    if (m_mode == Mode::quickSave) {
        // None: the vault could not be loaded, or the file not written (the store took the
        // key back). The form keeps the draft and the clipboard its text.
        const std::optional<Secret> stored = store.add(m_draft);
        if (!stored) {
            m_services.toaster.show(failureText(), failureIcon);
            return false;
        }
        if (clearAfterSave())
            m_services.clipboard.clearAll();
        toast = Tr::text("Đã cất %@ vào kho", stored->name);
    } else {
        if (!store.secretWithID(m_draft.id)) {
            m_services.toaster.show(store.isLoaded() ? Tr::tr("Key không còn tồn tại") : failureText(), failureIcon);
            return false;
        }
        if (!store.update(m_draft)) {
            m_services.toaster.show(failureText(), failureIcon);
            return false;
        }
        toast = Tr::tr("Đã lưu thay đổi");
    }
    m_services.toaster.show(toast, QStringLiteral("lock.fill"));
    if (m_mode == Mode::quickSave && m_suggestion) {
        if (const auto *file = std::get_if<SecretSuggestion::DownloadedFile>(&m_suggestion->origin))
            offerDownloadCleanup(file->path);
    }
    // Last: the presenter may let go of this editor when it hears it.
    Q_EMIT closed(m_draft.id.toString(QUuid::WithoutBraces));
    return true;
}

void SecretEditorModel::offerDownloadCleanup(const QString &path) const
{
    // Outlives the editor and remembers only the path.
    OneShotTimer *pause = m_services.makeTimer().release();
    pause->setParent(QCoreApplication::instance());
    connect(pause, &OneShotTimer::timeout, pause,
            [pause, path, exists = m_services.fileExists, offer = m_services.offerDownloadedFile] {
                if (offer && exists(path))
                    offer(path);
                pause->deleteLater();
            });
    pause->start(downloadOfferDelay);
}

void SecretEditorModel::close() { Q_EMIT closed(QString()); }
