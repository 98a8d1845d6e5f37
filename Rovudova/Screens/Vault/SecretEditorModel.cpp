#include "Screens/Vault/SecretEditorModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "DesignSystem/BeChot.h"
#include "Detection/CredentialFile.h"
#include "Detection/ServiceProvider.h"
#include "Model/SecretKind.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"
#include "Vault/VaultStore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <limits>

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
            services.timers,
            [](const QString &path) { return QFileInfo::exists(path); },
            services.offerDownloadedFile,
            [&router = services.router](bool edited) { router.setQuickSaveDraftEdited(edited); },
            &services.language};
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
    connect(&m_services.store, &VaultStore::itemsChanged, this, [this] {
        m_valuePlacesValid = false;
        updateDuplicate();
    });
    if (m_services.language) {
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, [this] {
            Q_EMIT textsChanged();
            Q_EMIT teamsChanged();
            Q_EMIT detectionChanged();
        });
    }
    startQuickSave(std::nullopt, std::nullopt);
}

SecretEditorModel::~SecretEditorModel()
{
    // Gone with whatever it held: nothing is left to keep a new request waiting for.
    if (m_mode == Mode::quickSave && m_services.draftEdited)
        m_services.draftEdited(false);
}

void SecretEditorModel::reset(Mode mode, Secret draft)
{
    m_mode = mode;
    m_draft = std::move(draft);
    m_rawInput = mode == Mode::edit ? m_draft.value : QString();
    m_openedDraft = m_draft;
    m_openedRawInput = m_rawInput;
    m_mergedCount = 0;
    m_splitName.reset();
    m_detection = mode == Mode::quickSave && m_suggestion ? std::optional(m_suggestion->detection) : std::nullopt;
    m_valueFocused = false;
    m_nameTouched = mode == Mode::edit;
    m_envTouched = mode == Mode::edit;
    m_hasExpiry = mode == Mode::edit && m_draft.expiresAt.has_value();
    m_showValue = false;
    m_showGenerator = false;
    Q_EMIT hasExpiryChanged();
    Q_EMIT modeChanged();
    Q_EMIT textsChanged();
    Q_EMIT detectionChanged();
    draftDidChange();
    Q_EMIT valueFocusedChanged();
    Q_EMIT teamsChanged();
    Q_EMIT showValueChanged();
    Q_EMIT showGeneratorChanged();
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
    draftDidChange();
}

void SecretEditorModel::setEnvNameText(const QString &text)
{
    m_draft.envName = Secret::derivedEnvName(text);
    m_envTouched = true;
    // Always: the input shows the filtered text even when the draft did not change.
    draftDidChange();
}

void SecretEditorModel::setService(const QString &service)
{
    if (service == m_draft.service)
        return;
    m_draft.service = service;
    draftDidChange();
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
    draftDidChange();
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
    // What the request brought is no change of the user's.
    m_openedDraft = m_draft;
    m_openedRawInput = m_rawInput;
    reportEdited();
}

void SecretEditorModel::reportEdited() const
{
    if (m_mode == Mode::quickSave && m_services.draftEdited)
        m_services.draftEdited(isEdited());
}

void SecretEditorModel::valueEdited(const QString &text)
{
    if (text == m_draft.value) {
        m_rawInput = text;
        return;
    }
    // The input already shows it: only a rewrite of it is written back.
    m_rawInput = text;
    ingest(text, true);
}

void SecretEditorModel::ingest(const QString &text, bool fromTyping)
{
    if (fromTyping) {
        ingestTyped(text);
        return;
    }
    const Detection whole = Detection::analyze(text);
    const QList<Detection::Pair> pairs = Detection::parsePairs(text);
    if (pairs.size() < 2 || isEditing())
        applyDetection(whole, false);
    else
        mergePairs(whole, pairs);
}

void SecretEditorModel::ingestTyped(const QString &text)
{
    // What the user types is what is stored: a passphrase keeps its spaces, a password its
    // quotes and signs. A quick save only splits off a leading NAME= (the name goes to the
    // environment name); what the detection says of the value still fills the rest.
    const std::optional<Detection::Pair> split = isEditing() ? std::nullopt : Detection::splitLeadingName(text);
    const QString value = split ? split->value : text;
    Detection detection = Detection::detect(value);
    detection.value = value;
    detection.notes.clear();
    if (split)
        detection.envName = split->name;
    applyDetection(detection, true);
    if (split) {
        m_splitName = split->name;
        Q_EMIT detectionChanged();
    }
}

void SecretEditorModel::mergePairs(const Detection &whole, const QList<Detection::Pair> &pairs)
{
    QList<Detection::Pair> candidates;
    for (const Detection::Pair &pair : pairs) {
        if (!CredentialFile::looksPublicName(pair.name))
            candidates.append(pair);
    }
    const auto sameAsWhole = std::find_if(pairs.begin(), pairs.end(),
                                          [&](const Detection::Pair &pair) { return pair.value == whole.value; });
    Detection::Pair primary;
    if (sameAsWhole != pairs.end()) {
        primary = *sameAsWhole;
    } else if (candidates.isEmpty()) {
        primary = pairs.first();
    } else {
        // The most confident, the earliest among equals.
        double best = -1;
        for (const Detection::Pair &candidate : candidates) {
            const double confidence = Detection::confidenceOf(candidate.value);
            if (confidence > best) {
                best = confidence;
                primary = candidate;
            }
        }
    }

    Detection merged = Detection::detect(primary.value);
    merged.envName = primary.name;
    applyDetection(merged, false);
    m_mergedCount = pairs.size();
    Q_EMIT detectionChanged();

    // The block names its own key: its name wins over one the user typed.
    m_draft.envName = primary.name;
    m_envTouched = true;
    QList<SecretField> fields;
    for (const Detection::Pair &pair : pairs) {
        if (pair.name == primary.name)
            continue;
        fields.append(SecretField{QUuid::createUuid(), CredentialFile::fieldLabel(pair.name), pair.name, pair.value,
                       !CredentialFile::looksPublicName(pair.name)});
    }
    m_draft.fields = fields.isEmpty() ? std::nullopt : std::optional(fields);
    if (m_draft.service.isEmpty()) {
        for (const Detection::Pair &pair : pairs) {
            if (const std::optional<ServiceProvider> provider = ServiceProvider::forValue(pair.value)) {
                m_draft.service = provider->id;
                break;
            }
        }
    }
    if (!m_nameTouched) {
        if (const std::optional<ServiceProvider> provider = ServiceProvider::forID(m_draft.service))
            m_draft.name = provider->name;
    }
    draftDidChange();
}

namespace {

// "STRIPE_SECRET_KEY" gives "Stripe Secret Key".
QString wordsOfEnvName(const QString &envName)
{
    QStringList words = QString(envName).replace(u'_', u' ').split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

} // namespace

void SecretEditorModel::applyDetection(const Detection &detection, bool fromTyping)
{
    m_detection = detection;
    m_mergedCount = 0;
    m_splitName.reset();
    m_draft.value = detection.value;
    if (!fromTyping || m_rawInput != detection.value)
        m_rawInput = detection.value;
    // A stored key's name, environment name, kind, service and fields are the user's: an
    // edit changes only the value.
    if (!isEditing()) {
        m_draft.kind = detection.kind;
        if (detection.provider)
            m_draft.service = detection.provider->id;
        if (!m_envTouched && detection.envName)
            m_draft.envName = *detection.envName;
        if (!m_nameTouched) {
            if (detection.name && !detection.name->isEmpty())
                m_draft.name = *detection.name;
            else if (detection.provider)
                m_draft.name = detection.provider->name;
            else if (detection.envName && !detection.envName->isEmpty())
                m_draft.name = wordsOfEnvName(*detection.envName);
            else
                m_draft.name = SecretKinds::label(detection.kind);
        }
        if (!detection.fields.isEmpty())
            m_draft.fields = detection.fields;
        if (detection.kind == SecretKind::sshKey)
            setShowValue(false);
    }
    Q_EMIT detectionChanged();
    draftDidChange();
}

QStringList SecretEditorModel::detectionNotes() const
{
    if (!m_detection)
        return {};
    // The editor's own notes are worded when read, in the language of the moment.
    QStringList notes = m_detection->notes;
    if (m_splitName)
        notes.prepend(Detection::splitNote(*m_splitName));
    if (m_mergedCount > 0)
        notes.prepend(Tr::count("Đã gộp %n giá trị thành một key", nullptr, qint64(m_mergedCount)));
    return notes;
}

void SecretEditorModel::useGeneratedPassword(const QString &password)
{
    setShowGenerator(false);
    m_rawInput = password;
    m_draft.value = password;
    m_draft.kind = SecretKind::password;
    m_detection.reset();
    if (!isEditing()) {
        if (!m_nameTouched)
            m_draft.name = Tr::tr("Mật khẩu mới");
        if (!m_envTouched)
            m_draft.envName = QStringLiteral("PASSWORD");
        m_draft.service.clear();
    }
    Q_EMIT detectionChanged();
    draftDidChange();
    m_services.clipboard.copy(password);
    const qint64 seconds = m_services.defaults.intOrDefault(QLatin1String(Clipboard::secondsKey), Clipboard::secondsDefault);
    m_services.toaster.show(Tr::text("Đã tạo & chép mật khẩu · tự xoá sau %llds", seconds), QStringLiteral("wand.and.stars"));
}

void SecretEditorModel::pasteFromClipboard()
{
    const std::optional<QString> text = m_services.clipboard.text();
    if (text && !text->isEmpty())
        ingest(*text, false);
}

void SecretEditorModel::toggleShowValue() { setShowValue(!m_showValue); }

void SecretEditorModel::setShowValue(bool shown)
{
    if (shown == m_showValue)
        return;
    m_showValue = shown;
    Q_EMIT showValueChanged();
}

void SecretEditorModel::setShowGenerator(bool shown)
{
    if (shown == m_showGenerator)
        return;
    m_showGenerator = shown;
    Q_EMIT showGeneratorChanged();
}

QString SecretEditorModel::valuePlaceholder() const
{
    // The short beginning of an AI provider's key and of a code host's token.
    QStringList parts;
    for (const QString &id : {QStringLiteral("openai"), QStringLiteral("github")}) {
        const std::optional<ServiceProvider> provider = ServiceProvider::forID(id);
        if (!provider)
            continue;
        const auto prefix = std::find_if(provider->prefixes.begin(), provider->prefixes.end(),
                                         [](const QString &p) { return p.size() <= 8; });
        if (prefix != provider->prefixes.end())
            parts.append(*prefix + u'…');
    }
    parts.append(Tr::tr("mật khẩu"));
    return parts.join(QStringLiteral(" / "));
}

QString SecretEditorModel::detectionTitle() const
{
    if (!m_detection)
        return {};
    if (const std::optional<ServiceProvider> &provider = m_detection->provider)
        return Tr::text("Nhận diện: %@ · %@", provider->name, provider->envName);
    return Tr::text("Loại: %@", SecretKinds::label(m_detection->kind));
}

QString SecretEditorModel::detectionIcon() const
{
    return m_detection && m_detection->provider ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("wand.and.stars");
}

QVariantMap SecretEditorModel::originLine() const
{
    if (isEditing() || !m_suggestion)
        return {};
    if (const auto *history = std::get_if<SecretSuggestion::AgentHistory>(&m_suggestion->origin)) {
        return {{QStringLiteral("text"), Tr::text("Tìm thấy trong %@: %@. Key này đã lộ — nên rotate sau khi lưu.",
                                                  history->source, history->location)},
                {QStringLiteral("icon"), QStringLiteral("exclamationmark.triangle.fill")},
                {QStringLiteral("danger"), true}};
    }
    if (const auto *file = std::get_if<SecretSuggestion::DownloadedFile>(&m_suggestion->origin)) {
        return {{QStringLiteral("text"),
                 Tr::text("Tệp %@ đang nằm trong Downloads — sau khi lưu, Rovudova sẽ hỏi xoá tệp.",
                          QFileInfo(file->path).fileName())},
                {QStringLiteral("icon"), QStringLiteral("arrow.down.circle")},
                {QStringLiteral("danger"), false}};
    }
    return {};
}

namespace {

// Values compare as canonically equivalent text; plain ASCII is its own canonical form.
QString canonical(const QString &value)
{
    const bool ascii = std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? value : value.normalized(QString::NormalizationForm_C);
}

} // namespace

std::optional<Secret> SecretEditorModel::duplicateOf() const
{
    if (m_draft.value.isEmpty())
        return std::nullopt;
    const QList<Secret> &items = m_services.store.items();
    if (!m_valuePlacesValid) {
        m_valuePlaces.clear();
        m_valuePlaces.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).value.isEmpty())
                continue;
            ValuePlaces &places = m_valuePlaces[canonical(items.at(i).value)];
            if (places.first < 0)
                places.first = i;
            else if (places.second < 0)
                places.second = i;
        }
        m_valuePlacesValid = true;
    }
    const auto places = m_valuePlaces.constFind(canonical(m_draft.value));
    if (places == m_valuePlaces.constEnd())
        return std::nullopt;
    // The draft's own key, when stored, is one of the first two.
    for (const qsizetype i : {places->first, places->second}) {
        if (i >= 0 && items.at(i).id != m_draft.id)
            return items.at(i);
    }
    return std::nullopt;
}

void SecretEditorModel::updateDuplicate()
{
    const std::optional<Secret> other = duplicateOf();
    std::optional<QString> name = other ? std::optional(other->name) : std::nullopt;
    if (name == m_duplicate)
        return;
    m_duplicate = std::move(name);
    Q_EMIT duplicateChanged();
}

void SecretEditorModel::draftDidChange()
{
    m_fieldRows->setFields(draftFields());
    Q_EMIT draftChanged();
    updateDuplicate();
    reportEdited();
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
    draftDidChange();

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

// The extra fields.

const QList<SecretEditorModel::FieldTemplate> &SecretEditorModel::fieldTemplates()
{
    static const QList<FieldTemplate> templates{
        {QStringLiteral("Access Key ID"), QStringLiteral("ACCESS_KEY_ID"), false},
        {QStringLiteral("Secret Access Key"), QStringLiteral("SECRET_ACCESS_KEY"), true},
        {QStringLiteral("Client ID"), QStringLiteral("CLIENT_ID"), false},
        {QStringLiteral("Client Secret"), QStringLiteral("CLIENT_SECRET"), true},
        {QStringLiteral("Account ID"), QStringLiteral("ACCOUNT_ID"), false},
        {QStringLiteral("Region"), QStringLiteral("REGION"), false},
        {QStringLiteral("Username"), QStringLiteral("USERNAME"), false},
        {QStringLiteral("Host"), QStringLiteral("HOST"), false},
        {QStringLiteral("Webhook Secret"), QStringLiteral("WEBHOOK_SECRET"), true},
    };
    return templates;
}

QVariantList SecretEditorModel::fieldTemplateOptions() const
{
    QVariantList options;
    for (const FieldTemplate &t : fieldTemplates()) {
        options.append(QVariantMap{{QStringLiteral("label"), t.label},
                                   {QStringLiteral("suffix"), t.suffix},
                                   {QStringLiteral("isSecret"), t.isSecret},
                                   {QStringLiteral("icon"), t.isSecret ? QStringLiteral("lock.fill") : QStringLiteral("tag")}});
    }
    return options;
}

void SecretEditorModel::setDraftFields(QList<SecretField> fields)
{
    m_draft.fields = fields.isEmpty() ? std::nullopt : std::optional(std::move(fields));
    draftDidChange();
}

QString SecretEditorModel::envNameStem() const
{
    if (const std::optional<ServiceProvider> provider = ServiceProvider::forID(m_draft.service))
        return provider->id.toUpper() + u'_';
    // First match wins: _API_KEY before _KEY, _ACCESS_KEY_ID before _KEY_ID and _ID.
    static const QStringList endings{
        QStringLiteral("_API_KEY"), QStringLiteral("_ACCESS_KEY_ID"), QStringLiteral("_KEY_ID"), QStringLiteral("_CLIENT_ID"),
        QStringLiteral("_TOKEN"),   QStringLiteral("_KEY"),           QStringLiteral("_ID"),     QStringLiteral("_SECRET"),
    };
    const QString &envName = m_draft.envName;
    for (const QString &ending : endings) {
        if (envName.endsWith(ending))
            return envName.chopped(ending.size()) + u'_';
    }
    return envName.isEmpty() ? QString() : envName + u'_';
}

void SecretEditorModel::addField(const QString &label, const QString &suffix, bool isSecret)
{
    QString envName;
    if (!suffix.isEmpty()) {
        const QString stem = envNameStem();
        envName = stem.isEmpty() || suffix.startsWith(stem) ? suffix : stem + suffix;
    }
    appendField(label, envName, isSecret);
}

void SecretEditorModel::appendField(const QString &label, const QString &envName, bool isSecret)
{
    QList<SecretField> fields = draftFields();
    fields.append(SecretField{QUuid::createUuid(), label, envName, QString(), isSecret});
    setDraftFields(std::move(fields));
}

SecretField *SecretEditorModel::fieldWithId(const QString &fieldId)
{
    if (!m_draft.fields)
        return nullptr;
    const QUuid id = QUuid::fromString(fieldId);
    const auto found = std::find_if(m_draft.fields->begin(), m_draft.fields->end(),
                                    [&](const SecretField &field) { return field.id == id; });
    return found == m_draft.fields->end() ? nullptr : &*found;
}

void SecretEditorModel::removeField(const QString &fieldId)
{
    QList<SecretField> fields = draftFields();
    const QUuid id = QUuid::fromString(fieldId);
    if (fields.removeIf([&](const SecretField &field) { return field.id == id; }) > 0)
        setDraftFields(std::move(fields));
}

void SecretEditorModel::toggleFieldSecret(const QString &fieldId)
{
    if (SecretField *field = fieldWithId(fieldId)) {
        field->isSecret = !field->isSecret;
        draftDidChange();
    }
}

void SecretEditorModel::setFieldLabel(const QString &fieldId, const QString &label)
{
    SecretField *field = fieldWithId(fieldId);
    if (field && field->label != label) {
        field->label = label;
        draftDidChange();
    }
}

void SecretEditorModel::setFieldEnvName(const QString &fieldId, const QString &text)
{
    SecretField *field = fieldWithId(fieldId);
    const QString envName = Secret::derivedEnvName(text);
    if (field && field->envName != envName) {
        field->envName = envName;
        draftDidChange();
    }
}

void SecretEditorModel::setFieldValue(const QString &fieldId, const QString &value)
{
    SecretField *field = fieldWithId(fieldId);
    if (field && field->value != value) {
        field->value = value;
        draftDidChange();
    }
}

// Kind, rotation reminder, expiry and note.

QVariantList SecretEditorModel::kindOptions() const
{
    static const QHash<SecretKind, QString> symbols{
        {SecretKind::apiKey, QStringLiteral("key.fill")},
        {SecretKind::token, QStringLiteral("ticket.fill")},
        {SecretKind::password, QStringLiteral("ellipsis.rectangle.fill")},
        {SecretKind::sshKey, QStringLiteral("terminal.fill")},
        {SecretKind::other, QStringLiteral("lock.fill")},
    };
    QVariantList options;
    for (const SecretKind kind : SecretKinds::allCases())
        options.append(option(SecretKinds::rawValue(kind), SecretKinds::label(kind), symbols.value(kind)));
    return options;
}

void SecretEditorModel::setKind(SecretKind kind)
{
    if (kind == m_draft.kind)
        return;
    m_draft.kind = kind;
    draftDidChange();
}

void SecretEditorModel::setKind(const QString &kind)
{
    if (const std::optional<SecretKind> known = SecretKinds::fromRawValue(kind))
        setKind(*known);
}

const QList<int> &SecretEditorModel::rotationChoices()
{
    static const QList<int> choices{0, 30, 90, 180};
    return choices;
}

int SecretEditorModel::rotateEveryDaysValue() const
{
    // A period from elsewhere too long for the control still marks no segment.
    return int(std::clamp<qint64>(m_draft.rotateEveryDays.value_or(0), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

void SecretEditorModel::setRotateEveryDays(int days)
{
    const std::optional<qint64> period = days == 0 ? std::nullopt : std::optional<qint64>(days);
    if (period == m_draft.rotateEveryDays)
        return;
    m_draft.rotateEveryDays = period;
    draftDidChange();
}

QVariantList SecretEditorModel::rotationChoiceList() const
{
    QVariantList choices;
    for (const int days : rotationChoices())
        choices.append(days);
    return choices;
}

QVariantList SecretEditorModel::rotationOptions() const
{
    QVariantList options;
    for (const int days : rotationChoices())
        options.append(QVariantMap{{QStringLiteral("value"), days}, {QStringLiteral("title"), rotationTitle(days)}});
    return options;
}

QString SecretEditorModel::rotationTitle(int days) const
{
    return days == 0 ? Tr::tr("Không") : Tr::count("%n ngày", nullptr, qint64(days));
}

void SecretEditorModel::setHasExpiry(bool on)
{
    if (on == m_hasExpiry)
        return;
    m_hasExpiry = on;
    Q_EMIT hasExpiryChanged();
    expiryToggled(on);
}

void SecretEditorModel::expiryToggled(bool on)
{
    if (on && m_draft.expiresAt)
        return;
    if (on) {
        // Calendar days on the zone's wall clock: the time of day stays across a change of
        // daylight-saving time, which 90 × 24 hours would not keep.
        const QDateTime later = m_services.clock.now().toTimeZone(m_zone).addDays(defaultExpiryDays);
        if (!later.isValid())
            return;
        m_draft.expiresAt = later;
    } else {
        if (!m_draft.expiresAt)
            return;
        m_draft.expiresAt.reset();
    }
    draftDidChange();
}

QDateTime SecretEditorModel::expiryDateValue() const { return m_draft.expiresAt.value_or(m_services.clock.now()); }

void SecretEditorModel::setExpiryDate(const QDateTime &date)
{
    if (!date.isValid() || (m_draft.expiresAt && *m_draft.expiresAt == date))
        return;
    m_draft.expiresAt = date;
    draftDidChange();
}

void SecretEditorModel::setNote(const QString &note)
{
    if (note == m_draft.note)
        return;
    m_draft.note = note;
    draftDidChange();
}
