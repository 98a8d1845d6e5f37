/*
 * Replaces the value of one stored secret. setSecretId() or setSecret() gives the model its copy,
 * the new value arrives through the clipboard hook or paste(), and save() writes it to the store.
 * Both ways in end in setNewValue(), which keeps the value, its detection and its origin together.
 * Between startCatching() and stopCatching() the watcher holds the hook that leads to
 * catchFromClipboard() and chooseCatch(). The checks for QML compare with the copy, while save()
 * looks the secret up again.
 */
#include "Screens/Vault/RotateSheetModel.h"

#include "App/AppServices.h"
#include "Core/Toaster.h"
#include "Model/MaskedPreview.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Sound/SystemSounds.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"
#include "Watchers/ClipboardWatcher.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUuid>

namespace {

// What plays where the program hands in no sounds.
class Silence final : public SystemSounds {
public:
    bool play(const QString &) override { return false; }
};

RotateSheetModel::Services windowServices()
{
    // Static because Services keeps a reference to it: a local object would be gone before the
    // model first plays a sound.
    static Silence silence;
    AppServices &services = AppServices::current();
    return {services.store, services.clipboard, services.toaster, services.sounds ? *services.sounds : silence,
            services.clipboardWatcher};
}

} // namespace

RotateSheetModel::RotateSheetModel(QObject *parent)
    : RotateSheetModel(windowServices(), parent)
{
}

RotateSheetModel::RotateSheetModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

RotateSheetModel::~RotateSheetModel() { stopCatching(); }

void RotateSheetModel::startCatching()
{
    // The pointer names the hook's owner; stopCatching() passes the same one to take it away.
    if (m_services.watcher)
        m_services.watcher->setCapture(captureHook(), this);
}

void RotateSheetModel::stopCatching()
{
    if (m_services.watcher)
        m_services.watcher->removeCapture(this);
}

QString RotateSheetModel::secretId() const
{
    return m_secret ? m_secret->id.toString(QUuid::WithoutBraces) : QString();
}

void RotateSheetModel::setSecretId(const QString &id)
{
    // secretId() writes the id without braces, so the same id in braces counts as different and is
    // looked up again. An id the store does not find leaves the present secret in place.
    if (id == secretId())
        return;
    if (const std::optional<Secret> found = m_services.store.queries().secretWithID(QUuid::fromString(id)))
        setSecret(*found);
}

void RotateSheetModel::setSecret(const Secret &secret)
{
    m_secret = secret;
    // Both signals are needed: isOldValue and canSave are announced by newValueChanged but depend
    // on the secret too. A new value already caught is kept.
    Q_EMIT secretChanged();
    Q_EMIT newValueChanged();
}

QString RotateSheetModel::subtitle() const
{
    if (!m_secret)
        return {};
    return m_secret->envName.isEmpty() ? m_secret->name : m_secret->envName;
}

// Empty without a secret, for a service outside the catalogue and for a provider without a page.
// The button's visibility, the host and the opening all rest on this one answer, so they agree.
std::optional<QUrl> RotateSheetModel::providerPage() const
{
    if (!m_secret)
        return std::nullopt;
    const std::optional<ServiceProvider> provider = ServiceProvider::forID(m_secret->service);
    return provider ? provider->rotateURL : std::nullopt;
}

bool RotateSheetModel::hasProviderPage() const { return providerPage().has_value(); }

QString RotateSheetModel::providerHost() const
{
    const std::optional<QUrl> page = providerPage();
    return page ? page->host(QUrl::FullyEncoded) : QString();
}

QString RotateSheetModel::newValuePreview() const { return m_newValue.isEmpty() ? QString() : maskedPreview(m_newValue); }

bool RotateSheetModel::isOldValue() const { return m_secret && !m_newValue.isEmpty() && m_newValue == m_secret->value; }

// Not the opposite of isOldValue(): without a secret or a new value both are false.
bool RotateSheetModel::canSave() const { return m_secret && !m_newValue.isEmpty() && m_newValue != m_secret->value; }

void RotateSheetModel::setRevokedOld(bool revoked)
{
    if (revoked == m_revokedOld)
        return;
    m_revokedOld = revoked;
    Q_EMIT revokedOldChanged();
}

std::optional<Detection> RotateSheetModel::chooseCatch(const QList<Detection> &candidates, const Secret &secret)
{
    // The order of the candidates is kept, and it decides. Given 0.9 without a provider, 0.7 from
    // the key's own provider and 0.4, the last is dropped and 0.7 is taken; without a match on the
    // provider it would be 0.9.
    QList<Detection> kept;
    for (const Detection &candidate : candidates) {
        if (candidate.value != secret.value && candidate.confidence >= minimumConfidence)
            kept.append(candidate);
    }
    if (kept.isEmpty())
        return std::nullopt;
    // A service that names no catalogue provider matches nothing: the most confident is taken.
    if (const std::optional<ServiceProvider> own = ServiceProvider::forID(secret.service)) {
        for (const Detection &candidate : kept) {
            if (candidate.provider && candidate.provider->id == own->id)
                return candidate;
        }
    }
    return kept.first();
}

bool RotateSheetModel::catchFromClipboard(const QString &text, const std::optional<QString> &host)
{
    if (!m_secret)
        return false;
    // Chosen now, since the return value must tell the caller at once whether the text was taken;
    // only applying it waits.
    std::optional<Detection> choice = chooseCatch(Detection::extract(text, host), *m_secret);
    if (!choice)
        return false;
    // Applied after the watcher's poll has finished with this change.
    QMetaObject::invokeMethod(
        this,
        [this, choice = std::move(*choice)] {
            // Qt drops a queued call when its context object is destroyed, so the model still
            // exists here.
            setNewValue(choice, true);
            m_services.sounds.play(QStringLiteral("Glass"));
        },
        Qt::QueuedConnection);
    return true;
}

RotateSheetModel::CaptureHook RotateSheetModel::captureHook()
{
    return [model = QPointer<RotateSheetModel>(this)](const QString &text, const std::optional<QString> &host) {
        return model && model->catchFromClipboard(text, host);
    };
}

void RotateSheetModel::setNewValue(const Detection &detection, bool autoCaught)
{
    // Worked out before the fields are overwritten. Pasting the very value that was caught still
    // counts as a change, because autoCaught goes from true to false.
    const bool changed = detection.value != m_newValue || autoCaught != m_autoCaught;
    m_detection = detection;
    m_newValue = detection.value;
    m_autoCaught = autoCaught;
    if (changed)
        Q_EMIT newValueChanged();
}

void RotateSheetModel::paste()
{
    const std::optional<QString> text = m_services.clipboard.text();
    if (!text)
        return;
    // Unlike the automatic catch this takes the old value too; isOldValue() then reports it and
    // canSave() holds it back.
    setNewValue(Detection::detect(*text), false);
}

bool RotateSheetModel::save()
{
    if (!canSave())
        return false;
    VaultStore &store = m_services.store;
    // Fetched afresh so that edits made to the other fields since the sheet got its copy survive;
    // writing m_secret back would undo them.
    std::optional<Secret> current = store.queries().secretWithID(m_secret->id);
    // Nothing stored: the new key stays here and on the clipboard, or it would be lost while
    // the user goes on to revoke the old one.
    QString failure;
    if (!current) {
        failure = Tr::tr("Key không còn tồn tại");
    } else {
        current->value = m_newValue;
        if (!store.update(*current)) {
            // The store's own error text is shown only if its last save failed and there is such a
            // text; otherwise the refusal is reported as a missing key.
            failure = !store.lastSaveSucceeded() && !store.loadErrorText().isEmpty() ? store.loadErrorText()
                                                                                      : Tr::tr("Key không còn tồn tại");
        }
    }
    if (!failure.isEmpty()) {
        m_services.toaster.show(failure, QStringLiteral("exclamationmark.triangle.fill"));
        return false;
    }
    // Cleared only after the store has accepted the value. done() comes last because it closes the
    // sheet, and no member is used after it.
    m_services.clipboard.clearAll();
    m_services.toaster.show(Tr::text("Đã rotate %@", m_secret->name), QStringLiteral("arrow.triangle.2.circlepath"));
    Q_EMIT done();
    return true;
}

void RotateSheetModel::openProviderPage()
{
    if (const std::optional<QUrl> page = providerPage())
        QDesktopServices::openUrl(*page);
}
