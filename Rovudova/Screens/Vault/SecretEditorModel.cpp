/*
 * Drives the form that either saves a new key or edits a stored one. The form's parts share one
 * draft, and its `written` signal leads to draftDidChange(), which brings the fields, the
 * duplicate check and the edited report up to date. Both modes start through reset(); a quick save
 * then takes its request's content when prefill() is called. Pasted or requested text goes through
 * ingest(), typed text through valueEdited(), and both end in applyDetection(), which writes what
 * was recognised into the draft. save() hands the draft to the vault store and emits `closed` only
 * when the store took it.
 */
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

#include <unicode/uchar.h>

namespace {

// The result is filled by position, so its entries must keep the order in which Services declares
// its members. The router is captured by reference and has to outlive the editor.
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

const QString failureIcon = QStringLiteral("exclamationmark.triangle.fill");

} // namespace

SecretEditorModel::SecretEditorModel(QObject *parent)
    : SecretEditorModel(windowServices(), parent)
{
}

// The `services` parameter is moved from, so the parts are given what they need from m_services.
// Each part works on the same draft object, which is why a change made by one is seen by the
// others.
SecretEditorModel::SecretEditorModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_state(new EditorDraft(this))
    , m_valueBox(new EditorValueModel(*m_state, this))
    , m_detectionCard(new EditorDetectionModel(*m_state, m_services.store, this))
    , m_identity(new EditorIdentityModel(*m_state, this))
    , m_fields(new EditorFieldsModel(*m_state, *m_valueBox, this))
    , m_dates(new EditorDatesModel(*m_state, m_services.clock, this))
    , m_footer(new EditorFooterModel(*m_state, m_services.store, m_services.defaults, this))
{
    // `written` is the way in and `changed` the way out: draftDidChange() answers the first by
    // emitting the second, which is passed on as draftChanged. Emitting `written` from
    // draftDidChange() would make it call itself.
    connect(m_state, &EditorDraft::written, this, &SecretEditorModel::draftDidChange);
    connect(m_state, &EditorDraft::changed, this, &SecretEditorModel::draftChanged);
    connect(m_state, &EditorDraft::modeChanged, this, &SecretEditorModel::modeChanged);
    connect(m_state, &EditorDraft::textsChanged, this, &SecretEditorModel::textsChanged);
    connect(m_state, &EditorDraft::detectionChanged, this, &SecretEditorModel::detectionChanged);
    connect(m_valueBox, &EditorValueModel::edited, this, &SecretEditorModel::valueEdited);
    connect(m_valueBox, &EditorValueModel::passwordGenerated, this, &SecretEditorModel::useGeneratedPassword);
    connect(m_valueBox, &EditorValueModel::pasteAsked, this, &SecretEditorModel::pasteFromClipboard);
    // Emitting the draft's own signals reaches the listeners of the draft and, through the
    // connections above, those of this model. Without a language service the texts are not
    // announced again.
    if (m_services.language) {
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, [this] {
            Q_EMIT m_state->textsChanged();
            Q_EMIT m_state->detectionChanged();
        });
    }
    // Starts as a blank quick save, so there is a complete draft before a request or a key id is
    // set.
    startQuickSave(std::nullopt, std::nullopt);
}

SecretEditorModel::~SecretEditorModel()
{
    // Gone with whatever it held: nothing is left to keep a new request waiting for.
    if (m_mode == Mode::quickSave && m_services.draftEdited)
        m_services.draftEdited(false);
}

// Replaces the whole draft for either mode. The suggestion must already be in the state, since the
// detection is taken from it here. The signals come last, when the draft and its parts agree, so
// that no listener reads half of the old draft.
void SecretEditorModel::reset(Mode mode, Secret draft)
{
    m_mode = mode;
    m_state->m_editing = mode == Mode::edit;
    m_state->m_secret = std::move(draft);
    m_state->m_rawInput = mode == Mode::edit ? m_state->m_secret.value : QString();
    // Snapshots of the draft as opened; prefill() takes them again once the request's content is
    // in.
    m_openedDraft = m_state->m_secret;
    m_openedRawInput = m_state->m_rawInput;
    m_state->m_mergedCount = 0;
    m_state->m_splitName.reset();
    m_state->m_detection = mode == Mode::quickSave && m_state->m_suggestion ? std::optional(m_state->m_suggestion->detection) : std::nullopt;
    m_identity->reset(mode == Mode::edit);
    m_dates->reset(mode == Mode::edit && m_state->m_secret.expiresAt.has_value());
    m_valueBox->reset();
    Q_EMIT m_state->modeChanged();
    Q_EMIT m_state->textsChanged();
    Q_EMIT m_state->detectionChanged();
    draftDidChange();
}

// Stores the text and the suggestion before reset(), which reads the suggestion. The text is only
// kept here: the value stays empty until prefill(). The clock is read once, so the three dates of
// a new key are equal.
void SecretEditorModel::startQuickSave(std::optional<QString> text, std::optional<SecretSuggestion> suggestion)
{
    m_text = std::move(text);
    m_state->m_suggestion = std::move(suggestion);
    Secret fresh;
    fresh.id = QUuid::createUuid();
    fresh.kind = SecretKind::apiKey;
    const QDateTime now = m_services.clock.now();
    fresh.createdAt = now;
    fresh.updatedAt = now;
    fresh.rotatedAt = now;
    reset(Mode::quickSave, std::move(fresh));
}

// Edits a copy of the stored key. An unknown id returns false before anything is touched, so the
// current draft stays.
bool SecretEditorModel::startEdit(const QUuid &id)
{
    std::optional<Secret> stored = m_services.store.queries().secretWithID(id);
    if (!stored)
        return false;
    // A request left from an earlier quick save must not reach the edit: reset() and save() both
    // look at the suggestion.
    m_text.reset();
    m_state->m_suggestion.reset();
    reset(Mode::edit, std::move(*stored));
    return true;
}

QVariant SecretEditorModel::request() const
{
    if (m_mode != Mode::quickSave)
        return {};
    QuickSaveRequest request;
    request.text = m_text;
    request.suggestion = m_state->m_suggestion;
    return QVariant::fromValue(request);
}

// Each call starts a new draft, even for an equal request. A value that is no request, an empty
// one included, gives a blank quick save.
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
    return m_mode == Mode::edit ? m_state->m_secret.id.toString(QUuid::WithoutBraces) : QString();
}

// Setting the id already being edited does nothing, which keeps unsaved changes. The comparison is
// on text, in the form secretId() gives: without braces, and empty in a quick save.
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

// The confidence must exceed 0.7: exactly 0.7, or no detection, gives Happy.
int SecretEditorModel::mood() const
{
    return int(m_state->m_detection && m_state->m_detection->confidence > 0.7 ? BeChot::Mood::Proud : BeChot::Mood::Happy);
}

// Strips spaces and tabs at both ends but not line breaks. With two spaces before "my key" and one
// after, the size is 9, begin stops at 2 and end at 8, so the 6 characters from 2 are kept. A text
// of blanks ends with begin equal to end and gives an empty one.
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

// The value is tested as it stands, so one made of spaces can be saved; a name made of spaces
// cannot.
bool SecretEditorModel::canSave() const
{
    return !m_state->m_secret.value.isEmpty() && !trimmedHorizontally(m_state->m_secret.name).isEmpty();
}

// Fills a quick save from its request: a suggestion wins over a text, and with neither the value
// input gets the focus. An edit is left alone, as reset() has already filled it.
void SecretEditorModel::prefill()
{
    if (isEditing())
        return;
    if (m_state->m_suggestion)
        applyDetection(m_state->m_suggestion->detection, false);
    else if (m_text && !m_text->isEmpty())
        ingest(*m_text, false);
    else
        m_valueBox->setValueFocused(true);
    // What the request brought is no change of the user's.
    m_openedDraft = m_state->m_secret;
    m_openedRawInput = m_state->m_rawInput;
    // The filling has already reported through draftDidChange(), against the earlier snapshots;
    // this corrects that report.
    reportEdited();
}

void SecretEditorModel::reportEdited() const
{
    if (m_mode == Mode::quickSave && m_services.draftEdited)
        m_services.draftEdited(isEdited());
}

void SecretEditorModel::valueEdited(const QString &text)
{
    // A text equal to the value starts no new detection. Typing `API_KEY=abc` leaves `abc` as both
    // value and raw input; should the input then report `abc`, the detection and the split name
    // stay.
    if (text == m_state->m_secret.value) {
        m_state->m_rawInput = text;
        return;
    }
    // The input already shows it: only a rewrite of it is written back.
    m_state->m_rawInput = text;
    ingest(text, true);
}

// Pasted or requested text may be cleaned by the detection, and in a quick save a block of two or
// more pairs becomes one key with fields. In an edit such a block is treated as one text, so it
// changes only the value.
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
    // The detection may give a value other than the typed one. applyDetection() stores
    // detection.value, so the typed text is put back first.
    detection.value = value;
    detection.notes.clear();
    if (split)
        detection.envName = split->name;
    applyDetection(detection, true);
    if (split) {
        // Set after applyDetection(), which clears the split name, and therefore announced a
        // second time.
        m_state->m_splitName = split->name;
        Q_EMIT m_state->detectionChanged();
    }
}

// Makes one key of several NAME=value pairs: one pair gives the value and the others become
// fields. The pair whose value the analysis of the whole text chose comes first; otherwise the
// most confident one without a public-looking name. ingest() passes at least two pairs, so the
// fallback to the first is valid.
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
        // Confidences of 0.4, 0.9 and 0.9 pick the second pair: the third is not greater than the
        // best so far. Starting at -1 lets a first candidate of confidence 0 be taken.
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
    // applyDetection() has just set the count to 0, so it is written afterwards. It includes the
    // primary pair: three pairs with different names give a count of 3 and two fields.
    m_state->m_mergedCount = pairs.size();
    Q_EMIT m_state->detectionChanged();

    // The block names its own key: its name wins over one the user typed.
    m_state->m_secret.envName = primary.name;
    // Keeps a later detection from replacing the block's name, since applyDetection() leaves a
    // touched environment name alone.
    m_identity->markEnvTouched();
    QList<SecretField> fields;
    for (const Detection::Pair &pair : pairs) {
        if (pair.name == primary.name)
            continue;
        fields.append(SecretField{QUuid::createUuid(), CredentialFile::fieldLabel(pair.name), pair.name, pair.value,
                       !CredentialFile::looksPublicName(pair.name)});
    }
    m_state->m_secret.fields = fields.isEmpty() ? std::nullopt : std::optional(fields);
    // When the primary value names no provider, another pair may: the first value a provider
    // recognises decides the service.
    if (m_state->m_secret.service.isEmpty()) {
        for (const Detection::Pair &pair : pairs) {
            if (const std::optional<ServiceProvider> provider = ServiceProvider::forValue(pair.value)) {
                m_state->m_secret.service = provider->id;
                break;
            }
        }
    }
    // applyDetection() named the key from the primary pair alone. The service may have been found
    // since, so its provider's name replaces that one, unless the user typed a name.
    if (!m_identity->nameTouched()) {
        if (const std::optional<ServiceProvider> provider = ServiceProvider::forID(m_state->m_secret.service))
            m_state->m_secret.name = provider->name;
    }
    // The fields, service and name were written after applyDetection() gave its notice, so another
    // is due.
    draftDidChange();
}

namespace {

// "STRIPE_SECRET_KEY" gives "Stripe Secret Key".
QString wordsOfEnvName(const QString &envName)
{
    QStringList words = QString(envName).replace(u'_', u' ').split(u' ');
    // Empty words are kept, so a double underscore becomes two spaces: "API__KEY" gives "Api
    // Key".
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

} // namespace

// Every detected value enters the draft here. The merged count and the split name are cleared for
// each detection, so callers set them after this call. The value is always replaced; the rest only
// in a quick save, and there a name or environment name the user touched is kept.
void SecretEditorModel::applyDetection(const Detection &detection, bool fromTyping)
{
    m_state->m_detection = detection;
    m_state->m_mergedCount = 0;
    m_state->m_splitName.reset();
    m_state->m_secret.value = detection.value;
    if (!fromTyping || m_state->m_rawInput != detection.value)
        m_state->m_rawInput = detection.value;
    // A stored key's name, environment name, kind, service and fields are the user's: an
    // edit changes only the value.
    if (!isEditing()) {
        m_state->m_secret.kind = detection.kind;
        // A detection without a provider leaves the service found earlier, just as one without
        // fields leaves the draft's fields.
        if (detection.provider)
            m_state->m_secret.service = detection.provider->id;
        if (!m_identity->envTouched() && detection.envName)
            m_state->m_secret.envName = *detection.envName;
        // The name comes from the first source that has one: the detection, its provider, the
        // environment name, then the kind's label. With only `DB_PASS` known, the key is called
        // "Db Pass".
        if (!m_identity->nameTouched()) {
            if (detection.name && !detection.name->isEmpty())
                m_state->m_secret.name = *detection.name;
            else if (detection.provider)
                m_state->m_secret.name = detection.provider->name;
            else if (detection.envName && !detection.envName->isEmpty())
                m_state->m_secret.name = wordsOfEnvName(*detection.envName);
            else
                m_state->m_secret.name = SecretKinds::label(detection.kind);
        }
        if (!detection.fields.isEmpty())
            m_state->m_secret.fields = detection.fields;
        if (detection.kind == SecretKind::sshKey)
            m_valueBox->setShowValue(false);
    }
    Q_EMIT m_state->detectionChanged();
    draftDidChange();
}

// Writes the password straight into the draft, past the detection, whose last result is dropped.
// The kind becomes password even in an edit, where the name, environment name and service stay.
void SecretEditorModel::useGeneratedPassword(const QString &password)
{
    m_valueBox->setShowGenerator(false);
    m_state->m_rawInput = password;
    m_state->m_secret.value = password;
    m_state->m_secret.kind = SecretKind::password;
    m_state->m_detection.reset();
    if (!isEditing()) {
        if (!m_identity->nameTouched())
            m_state->m_secret.name = Tr::tr("Mật khẩu mới");
        if (!m_identity->envTouched())
            m_state->m_secret.envName = QStringLiteral("PASSWORD");
        m_state->m_secret.service.clear();
    }
    Q_EMIT m_state->detectionChanged();
    draftDidChange();
    m_services.clipboard.copy(password);
    // Read only to word the toast; the copy has already been made.
    const qint64 seconds = m_services.defaults.intOrDefault(QLatin1String(Clipboard::secondsKey), Clipboard::secondsDefault);
    m_services.toaster.show(Tr::text("Đã tạo & chép mật khẩu · tự xoá sau %llds", seconds), QStringLiteral("wand.and.stars"));
}

// Goes in as pasted text, so a block of pairs can be merged. An empty clipboard, or one without
// text, leaves the draft as it is.
void SecretEditorModel::pasteFromClipboard()
{
    const std::optional<QString> text = m_services.clipboard.text();
    if (text && !text->isEmpty())
        ingest(*text, false);
}

// To be called after every write to the draft. The fields follow first, so that whoever hears
// `changed` finds them matching the draft.
void SecretEditorModel::draftDidChange()
{
    m_fields->followDraft();
    Q_EMIT m_state->changed();
    m_detectionCard->updateDuplicate();
    reportEdited();
}

QString SecretEditorModel::failureText() const
{
    const QString error = m_services.store.loadErrorText();
    return error.isEmpty() ? Tr::tr("Chưa lưu được key — kho chưa mở, thử lại sau giây lát.") : error;
}

// Returns false with the form still open when the draft is incomplete or the store refuses it; a
// refusal also shows a toast.
bool SecretEditorModel::save()
{
    if (!canSave())
        return false;
    // The name is trimmed before the environment name is derived from it. Both are written to the
    // draft and announced before the store is asked, so they stay in the form after a refusal.
    m_state->m_secret.name = trimmedHorizontally(m_state->m_secret.name);
    if (m_state->m_secret.envName.isEmpty())
        m_state->m_secret.envName = Secret::derivedEnvName(m_state->m_secret.name);
    draftDidChange();

    VaultStore &store = m_services.store;
    QString toast;
    if (m_mode == Mode::quickSave) {
        // None: the vault could not be loaded, or the file not written (the store took the
        // key back). The form keeps the draft and the clipboard its text.
        const std::optional<Secret> stored = store.add(m_state->m_secret);
        if (!stored) {
            m_services.toaster.show(failureText(), failureIcon);
            return false;
        }
        // Only once the store has taken the key, as the clipboard may hold the sole other copy of
        // the value.
        if (m_footer->clearAfterSave())
            m_services.clipboard.clearAll();
        toast = Tr::text("Đã cất %@ vào kho", stored->name);
    } else {
        // The key may have been deleted while it was being edited. Looking it up first tells that
        // case, and a vault that is not loaded, from a failed update.
        if (!store.queries().secretWithID(m_state->m_secret.id)) {
            m_services.toaster.show(store.isLoaded() ? Tr::tr("Key không còn tồn tại") : failureText(), failureIcon);
            return false;
        }
        if (!store.update(m_state->m_secret)) {
            m_services.toaster.show(failureText(), failureIcon);
            return false;
        }
        toast = Tr::tr("Đã lưu thay đổi");
    }
    m_services.toaster.show(toast, QStringLiteral("lock.fill"));
    if (m_mode == Mode::quickSave && m_state->m_suggestion) {
        if (const auto *file = std::get_if<SecretSuggestion::DownloadedFile>(&m_state->m_suggestion->origin))
            offerDownloadCleanup(file->path);
    }
    // Last: the presenter may let go of this editor when it hears it.
    Q_EMIT closed(m_state->m_secret.id.toString(QUuid::WithoutBraces));
    // Listeners may have destroyed the editor by now, so no member may be used after the signal.
    return true;
}

// Offers the downloaded file a while after the save. The application owns the timer, and the
// callback holds copies instead of `this`, so it works after the editor is gone.
void SecretEditorModel::offerDownloadCleanup(const QString &path) const
{
    // Outlives the editor and remembers only the path.
    OneShotTimer *pause = m_services.makeTimer().release();
    pause->setParent(QCoreApplication::instance());
    connect(pause, &OneShotTimer::timeout, pause,
            [pause, path, exists = m_services.fileExists, offer = m_services.offerDownloadedFile] {
                // Checked when the pause ends, since the file may have been removed meanwhile.
                if (offer && exists(path))
                    offer(path);
                // The timer is still emitting its signal here, so it is deleted later rather than
                // at once.
                pause->deleteLater();
            });
    pause->start(downloadOfferDelay);
}

// The empty id tells the presenter that nothing was saved.
void SecretEditorModel::close() { Q_EMIT closed(QString()); }
